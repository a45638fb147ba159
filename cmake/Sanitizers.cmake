# SPDX-License-Identifier: MIT
# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build.
if(VOZIRORUZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: everything instrumented for coverage and checked by both sanitizers.
if(VOZIRORUZ_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
