# clang 14 lacks the builtin that the standard library's <source_location> needs, so the header
# is empty there. Supply the same interface from the older builtins when that is the case.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_compiles(
  "#include <source_location>
   int main() { return static_cast<int>(std::source_location::current().line()); }"
  HAVE_STD_SOURCE_LOCATION)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT HAVE_STD_SOURCE_LOCATION)
  add_compile_options(-include ${CMAKE_CURRENT_LIST_DIR}/source_location_compat.h)
endif()
