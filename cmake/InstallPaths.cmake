# SPDX-License-Identifier: MIT
# Where an installed program finds what was installed with it, from its own folder.

# The installed folder dir (below the prefix unless absolute) as seen from the installed bindir:
# relative while both lie below the prefix, so a moved or staged tree works too; else absolute.
function(voziroruz_seen_from_bindir out dir)
  if(IS_ABSOLUTE "${dir}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(path "${dir}")
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${CMAKE_INSTALL_PREFIX}/${path}")
    endif()
  else()
    file(RELATIVE_PATH path "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${dir}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
