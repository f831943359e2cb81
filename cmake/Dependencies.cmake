# Third-party libraries as imported targets, so subsystem targets only name what they use.

# Two wx targets: wx::base (the base and XML libraries) for the floors that must not touch a
# window, and wx::wx (everything) for the windows. find_package overwrites its variables on
# every call, so each target is filled right after its own call.
function(tavo_wx_target target)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    # wxWidgets_DEFINITIONS and the include dirs come from wx-config.
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
      INTERFACE_COMPILE_DEFINITIONS "${wxWidgets_DEFINITIONS}"
      INTERFACE_COMPILE_OPTIONS "${wxWidgets_CXX_FLAGS}"
      INTERFACE_LINK_LIBRARIES "${wxWidgets_LIBRARIES}")
  endif()
endfunction()

find_package(wxWidgets 3.2 REQUIRED COMPONENTS base xml)
tavo_wx_target(wx::base)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base xrc xml html)
tavo_wx_target(wx::wx)

find_path(MBEDTLS_INCLUDE_DIR mbedtls/bignum.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
if(NOT TARGET mbedtls::mbedcrypto)
  add_library(mbedtls::mbedcrypto UNKNOWN IMPORTED GLOBAL)
  set_target_properties(mbedtls::mbedcrypto PROPERTIES
    IMPORTED_LOCATION "${MBEDCRYPTO_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MBEDTLS_INCLUDE_DIR}")
endif()

if(TAVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
