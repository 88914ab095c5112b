# DROX_SANITIZE: "" (none), "address" (AddressSanitizer + UBSan) or "thread". Both sanitizer
# builds also turn on the debug checks (DROX_DCHECK, hostapp/check/check.h).
set(DROX_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")
if(DROX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(DROX_DCHECKS)
elseif(DROX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(DROX_DCHECKS)
elseif(NOT DROX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DROX_SANITIZE must be empty, address or thread")
endif()
