// The launcher's settings files, through the system's private-profile
// functions. Reads give the caller's default for anything missing or empty
// (a key written with nothing after "=" reads as missing); writes report
// false when nothing was written. Nothing is cached.
//
// Reads go through a 32769-byte buffer. A value longer than 10240 characters
// is returned and reported in the log; one that fills the whole buffer may
// have been cut by the system and gives the default instead.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view def);
int64_t ReadIniInt(std::string_view file, std::string_view section, std::string_view key, int64_t def);
bool WriteIniString(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value);
bool WriteIniInt(std::string_view file, std::string_view section, std::string_view key, int64_t value);

}  // namespace vk
