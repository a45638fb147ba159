# Warnings every target of the project builds with.
add_compile_options(-Wall -Wextra -Werror=format-security
  $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations>)
