# Precompiled headers: the standard library, GoogleTest and nlohmann-json are parsed once a target instead of
# once a file. None of our own headers goes in: a header forced into every file changes what a name means in
# files that never included it. Off by default under a compiler launcher (ccache misses on a precompiled header
# unless told to be sloppy about it, which would cost every incremental build more than it saves), so on by
# default for `make test` on a fresh clone. Only the targets of many files take one.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(anvil_pch_default OFF)
else()
  set(anvil_pch_default ON)
endif()
option(ANVIL_PCH "Precompile the common headers of the big targets" ${anvil_pch_default})

set(ANVIL_PCH_STD <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
    <string_view> <unordered_map> <vector>)

# anvil_precompile(TARGET [GTEST] [JSON]): the standard headers, plus GoogleTest or nlohmann-json for targets
# whose files mostly include them.
function(anvil_precompile target)
  if(NOT ANVIL_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "GTEST;JSON" "" "" ${ARGN})
  set(headers ${ANVIL_PCH_STD})
  if(PCH_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(PCH_JSON)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# GCC 12 reports -Warray-bounds, -Wstringop-overflow and -Wrestrict inside std::string's concatenation for some
# files when <string> comes from a precompiled header (its false positives on an inlined memcpy, which the
# plain build files under the system headers' silence); the build without precompiled headers keeps them.
if(ANVIL_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
endif()
