# Delay-loaded system DLLs: a program linked against these import libraries loads each DLL on
# the first call of one of its functions instead of at process start (delay-import.sh).
find_program(PARCELO_NM ${triple}-nm x86_64-w64-mingw32-nm REQUIRED)
find_program(PARCELO_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)

# Makes the delay-load import libraries of `dlls` for `target` and sets `variable` to them.
# They must come after every library that calls the DLLs on the link line: a static library
# takes each symbol from the first library after it that has one.
function(parcelo_delay_libraries variable target)
  set(libraries)
  foreach(dll IN LISTS ARGN)
    set(library ${CMAKE_CURRENT_BINARY_DIR}/delay/lib${dll}-delay.a)
    add_custom_command(OUTPUT ${library}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/delay
      COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/delay-import.sh ${PARCELO_NM} ${PARCELO_DLLTOOL}
              ${CMAKE_FIND_ROOT_PATH}/lib/lib${dll}.a ${dll}.dll
              ${CMAKE_CURRENT_BINARY_DIR}/delay/${dll}.def ${library}
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delay-import.sh
      VERBATIM)
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(${target}_delay_libraries DEPENDS ${libraries})
  add_dependencies(${target} ${target}_delay_libraries)
  set(${variable} ${libraries} PARENT_SCOPE)
endfunction()
