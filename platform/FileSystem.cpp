#include "platform/FileSystem.h"

#include "platform/Error.h"

namespace platform {

void ReplaceFileContent(const std::wstring& path, std::string_view bytes) {
  FileStream file = CreateFileBeside(path);
  try {
    file.WriteBuffer(bytes.data(), bytes.size());
    file.Flush();
    file.Commit();
  } catch (const SystemError& error) {
    file.Close();
    RemoveFile(file.Path());
    throw FileWriteError(path, error.Code());
  }
  MoveIntoPlace(file.Path(), path);
}

}  // namespace platform
