# SPDX-License-Identifier: MIT
# Warnings every target of the project builds with. The log macros pass their formats on as
# literals, so a format that is not one is an error as well.
add_compile_options(-Wall -Wextra -Werror=format-security -Werror=format-nonliteral
  $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations>)
if(VOZIRORUZ_WERROR)
  add_compile_options(-Werror)
endif()
