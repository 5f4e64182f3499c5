// The switches of the test doubles: "/name=VALUE", or "/name" alone.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

// The value of /name among the program's arguments ("1" when it stands
// alone), or def when it is not there.
inline std::string Switch(const char* name, const char* def) {
  size_t length = strlen(name);
  for (int i = 1; i < __argc; ++i) {
    const char* arg = __argv[i];
    if (arg[0] == '/' && _strnicmp(arg + 1, name, length) == 0) {
      if (arg[1 + length] == '=') return arg + 2 + length;
      if (arg[1 + length] == '\0') return "1";
    }
  }
  return def;
}
