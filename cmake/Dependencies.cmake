# Third-party libraries as imported targets, so subsystem targets only name what they use.

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base xrc xml html)
if(NOT TARGET wx::wx)
  add_library(wx::wx INTERFACE IMPORTED GLOBAL)
  # wxWidgets_DEFINITIONS and the include dirs come from wx-config.
  set_target_properties(wx::wx PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
    INTERFACE_COMPILE_DEFINITIONS "${wxWidgets_DEFINITIONS}"
    INTERFACE_COMPILE_OPTIONS "${wxWidgets_CXX_FLAGS}"
    INTERFACE_LINK_LIBRARIES "${wxWidgets_LIBRARIES}")
endif()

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
