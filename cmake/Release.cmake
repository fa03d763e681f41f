# The release: Parcelo-<version>.zip with every program that ships, the archives' icon, the
# authors' readme and the two format documents, and SHA256SUMS beside it. scripts/release builds the target release_zip
# with the commit's time; a build holding a file in dist/ that this list lacks makes no zip.
set(PARCELO_RELEASE_TIME 0 CACHE STRING "Time of the zip's entries, in seconds since 1970 (UTC)")
set(PARCELO_RELEASE_DIR ${CMAKE_BINARY_DIR}/release CACHE PATH "Folder of the release zip")

set(releasePrograms Parcelo setup)
if(TARGET parcelo-build)
  list(APPEND releasePrograms parcelo-build)
endif()
set(releaseFiles ${CMAKE_SOURCE_DIR}/resources/release/ПРОЧТИ.txt)
foreach(program IN LISTS releasePrograms)
  list(APPEND releaseFiles $<TARGET_FILE:${program}>)
endforeach()
list(APPEND releaseFiles ${PARCELO_DIST}/setup.ico)
# The formats, for authors who write or check projects and setup files by hand.
list(APPEND releaseFiles ${CMAKE_SOURCE_DIR}/docs/project-file.md ${CMAKE_SOURCE_DIR}/docs/one-file.md)

set(releaseZip python3 ${CMAKE_SOURCE_DIR}/scripts/lib/release_zip.py
  --version ${PROJECT_VERSION} --time ${PARCELO_RELEASE_TIME} --dist ${PARCELO_DIST})
add_custom_target(release_zip
  COMMAND ${releaseZip} --out ${PARCELO_RELEASE_DIR} ${releaseFiles}
  VERBATIM)
add_dependencies(release_zip ${releasePrograms})

# The zip of this build, checked as a release is: the names flagged UTF-8, the readme's
# byte-order mark and CR LF lines, nothing of dist/ left out.
if(BUILD_TESTING)
  add_test(NAME release_zip_tests
    COMMAND ${releaseZip} --out ${CMAKE_BINARY_DIR}/release-test ${releaseFiles})
  # The release tests of tests/CMakeLists.txt make their packages from this zip.
  set_tests_properties(release_zip_tests PROPERTIES FIXTURES_SETUP release_zip
                       RESOURCE_LOCK release_sums)
endif()
