# The Linux archive of the release: Parcelo-<version>-linux-x86_64.tar.gz with parcelo-build,
# the launcher beside it and the authors' readme, its line added to SHA256SUMS. scripts/release
# builds the target release_tar with the commit's time after the Windows build's release_zip.
set(PARCELO_RELEASE_TIME 0 CACHE STRING "Time of the archive's entries, in seconds since 1970 (UTC)")
set(PARCELO_RELEASE_DIR ${CMAKE_BINARY_DIR}/release CACHE PATH "Folder of the release archives")

if(TARGET native_launcher)
  set(linuxReleaseFiles $<TARGET_FILE:parcelo-build> ${PARCELO_DIST}/Parcelo.dat
      ${CMAKE_SOURCE_DIR}/resources/release/ПРОЧТИ.txt)
  set(releaseTar python3 ${CMAKE_SOURCE_DIR}/scripts/lib/release_tar.py
    --version ${PROJECT_VERSION} --time ${PARCELO_RELEASE_TIME})
  add_custom_target(release_tar
    COMMAND ${releaseTar} --out ${PARCELO_RELEASE_DIR} ${linuxReleaseFiles}
    VERBATIM)
  add_dependencies(release_tar parcelo-build native_launcher)
  if(BUILD_TESTING)
    add_test(NAME release_tar_tests
      COMMAND ${releaseTar} --out ${CMAKE_BINARY_DIR}/release-test ${linuxReleaseFiles})
  endif()

  # The Debian package parcelo-build_<version>_amd64.deb (scripts/lib/release_deb.py), its line
  # added to SHA256SUMS; the release's must pass lintian.
  set(releaseDeb python3 ${CMAKE_SOURCE_DIR}/scripts/lib/release_deb.py
    --version ${PROJECT_VERSION} --time ${PARCELO_RELEASE_TIME}
    --program $<TARGET_FILE:parcelo-build> --launcher ${PARCELO_DIST}/Parcelo.dat
    --icon ${PARCELO_WINDOWS_DIST}/setup.ico
    --docs ${CMAKE_SOURCE_DIR}/docs/project-file.md ${CMAKE_SOURCE_DIR}/docs/one-file.md)
  add_custom_target(release_deb COMMAND ${releaseDeb} --lintian --out ${PARCELO_RELEASE_DIR} VERBATIM)
  add_dependencies(release_deb parcelo-build native_launcher)

  # Parcelo-<version>-Setup.exe: the release zip's files as one setup file, built by this
  # parcelo-build from packaging/setup/ (scripts/lib/release_setup.py), after the zip.
  set(releaseSetup python3 ${CMAKE_SOURCE_DIR}/scripts/lib/release_setup.py
    --version ${PROJECT_VERSION} --program $<TARGET_FILE:parcelo-build>)
  add_custom_target(release_setup
    COMMAND ${releaseSetup} --zip ${PARCELO_RELEASE_DIR}/Parcelo-${PROJECT_VERSION}.zip
            --out ${PARCELO_RELEASE_DIR}
    VERBATIM)
  add_dependencies(release_setup parcelo-build native_launcher)

  if(BUILD_TESTING)
    add_test(NAME release_deb_tests COMMAND ${releaseDeb} --out ${CMAKE_BINARY_DIR}/release-test)
    add_test(NAME release_deb_program_tests
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/release/deb_program.sh
              ${CMAKE_BINARY_DIR}/release-test/parcelo-build_${PROJECT_VERSION}_amd64.deb
              $<TARGET_FILE:parcelo-build>)
    set_tests_properties(release_deb_tests PROPERTIES FIXTURES_SETUP release_deb)
    set_tests_properties(release_deb_program_tests PROPERTIES FIXTURES_REQUIRED release_deb)
    # Both rewrite release-test/SHA256SUMS.
    set_tests_properties(release_tar_tests release_deb_tests PROPERTIES RESOURCE_LOCK release_sums)
  endif()
endif()

# Runs on every Linux with glibc 2.35 (Ubuntu 22.04, Debian 12) or later: libstdc++ and libgcc
# are inside. So do its tests and its benchmark, which run on the same machines.
if(BUILD_TESTING)
  add_test(NAME glibc_tests
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/lib/glibc_needs.py $<TARGET_FILE:parcelo-build>
            $<TARGET_FILE:native_tests> $<TARGET_FILE:bench_build_native> 2.35)
endif()
