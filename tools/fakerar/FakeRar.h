#pragma once

// The stand-in for WinRAR that tests run in its place: what it answers with, and how a test
// tells it to fail.
namespace fakerar {

// Names a failure for the stand-in to make: "exit" ends at once touching nothing, "nodata"
// deletes the listed files but writes no archive (and says it succeeded), "exists" refuses
// an archive that already exists.
inline constexpr wchar_t kFailVariable[] = L"PARCELO_FAKE_RAR_FAIL";

// Set to any text: the stand-in gives an archive name without the ".exe" ending that ending,
// as WinRAR may for a self-extracting archive.
inline constexpr wchar_t kAddExeVariable[] = L"PARCELO_FAKE_RAR_ADD_EXE";

enum ExitCode : unsigned {
  kDone = 0,
  kBadCommand = 2,     // not the command line the builder sends
  kToldToFail = 3,     // PARCELO_FAKE_RAR_FAIL=exit
  kNoIcon = 4,         // the -iicon file does not exist
  kBadInput = 5,       // the comment, the list or a listed file cannot be read
  kArchiveExists = 6,  // PARCELO_FAKE_RAR_FAIL=exists and the archive is there
  kWriteFailed = 7,    // the archive could not be written; nothing was deleted
  kDeleteFailed = 8,   // the archive is made, but a listed file stayed
};

}  // namespace fakerar
