# cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake: removes the files a
# `cmake --install` put in place, as its manifest lists them, and says which it removed; the
# program's own folders (named t4rx: lib/<multiarch>/t4rx, share/t4rx, share/doc/t4rx) go too once
# empty. A file the Debian package owns is never removed here (the package's own build writes a
# manifest of /usr paths too): nothing is removed then, and the package is removed with apt. An
# install that could not write the manifest fails before it copies anything (the top
# CMakeLists.txt), so the manifest names every file of the last install.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is not there: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" files)

find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  foreach(f IN LISTS files)
    execute_process(COMMAND ${DPKG_QUERY} -S "${f}" RESULT_VARIABLE rc OUTPUT_VARIABLE owner ERROR_QUIET)
    if(rc EQUAL 0)
      string(STRIP "${owner}" owner)
      message(FATAL_ERROR "${f} belongs to a Debian package (${owner}): remove that with apt remove; nothing was removed")
    endif()
  endforeach()
endif()

foreach(f IN LISTS files)
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    message(STATUS "Removing: ${f}")
    file(REMOVE "${f}")
    if(EXISTS "${f}" OR IS_SYMLINK "${f}")
      message(FATAL_ERROR "${f} could not be removed")
    endif()
  else()
    message(STATUS "Not there: ${f}")
  endif()
endforeach()

foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  get_filename_component(name "${dir}" NAME)
  file(GLOB left "${dir}/*" "${dir}/.*")
  if(name STREQUAL "t4rx" AND IS_DIRECTORY "${dir}" AND NOT left)
    message(STATUS "Removing: ${dir}/")
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
