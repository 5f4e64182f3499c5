// vorkit-pack list.
#include "PackList.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "package/VSUB.h"
#include "system/DosTime.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

constexpr size_t kChunk = 65536;
// An entry header is a name and a time; anything longer is not a header.
constexpr size_t kMaxHeader = 65536;

std::string Hex32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

std::string DosTimeText(uint32_t value) {
  DosFields f{};
  if (!UnpackDosDateTime(value, f)) return "invalid";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                f.second);
  return text;
}

// The code page of a language section: that of its Charset key.
int SectionCodePage(std::string_view section, int codePage) {
  std::string charset = SUB::Value(section, "Charset", true, true, "0", "0");
  int value = 0;
  for (char c : charset) value = std::isdigit(static_cast<unsigned char>(c)) && value < 1000 ? value * 10 + (c - '0') : -1;
  return CharsetCodePage(value, codePage);
}

// Collects the header (the payload up to its first NUL) and counts the payload.
struct PayloadScan {
  std::string header;
  bool headerEnded = false;
  int64_t payloadSize = 0;

  bool Feed(const char* bytes, size_t count) {
    payloadSize += static_cast<int64_t>(count);
    if (headerEnded) return true;
    const void* nul = std::memchr(bytes, '\0', count);
    size_t take = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : count;
    header.append(bytes, take);
    headerEnded = nul != nullptr;
    return header.size() <= kMaxHeader;
  }
};

std::string ScanEntry(BinFile& file, int64_t position, int64_t size, bool compressed, PayloadScan& scan) {
  std::string input(kChunk, '\0'), output(kChunk, '\0');
  z_stream stream{};
  if (compressed && inflateInit(&stream) != Z_OK) return "zlib cannot start";
  struct StreamEnd {
    z_stream& s;
    bool on;
    ~StreamEnd() { if (on) inflateEnd(&s); }
  } streamEnd{stream, compressed};

  bool ended = false;
  for (int64_t done = 0; done < size && !ended;) {
    int64_t piece = std::min<int64_t>(size - done, static_cast<int64_t>(kChunk)), got = 0;
    if (!file.ReadAt(position + done, input.data(), piece, got) || got != piece) return "the file cannot be read";
    done += piece;
    if (!compressed) {
      if (!scan.Feed(input.data(), static_cast<size_t>(piece))) return "an entry header is too long";
      if (scan.headerEnded) {  // the rest only counts
        scan.payloadSize += size - done;
        break;
      }
      continue;
    }
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(piece);
    do {
      stream.next_out = reinterpret_cast<Bytef*>(output.data());
      stream.avail_out = static_cast<uInt>(kChunk);
      int rc = inflate(&stream, Z_NO_FLUSH);
      if (rc == Z_BUF_ERROR) break;  // no progress without more input
      if (rc != Z_OK && rc != Z_STREAM_END) return "a compressed entry is corrupt";
      if (!scan.Feed(output.data(), kChunk - stream.avail_out)) return "an entry header is too long";
      ended = rc == Z_STREAM_END;
    } while (!ended && stream.avail_out == 0);
  }
  if (compressed && !ended) return "a compressed entry ends early";
  return "";
}

void WalkEntries(BinFile& file, const TrailerPlace& place, PackageListing& listing) {
  int64_t position = listing.info.Trailer.DataOffset;
  int64_t limit = place.start;
  while (position < limit) {
    char at[24];
    std::snprintf(at, sizeof at, "%lld", static_cast<long long>(position));
    int32_t n = 0;
    int64_t got = 0;
    unsigned char word[4];
    if (limit - position < 4 || !file.ReadAt(position, word, 4, got) || got != 4) {
      listing.damage = std::string("stray bytes before the trailer at offset ") + at;
      return;
    }
    n = static_cast<int32_t>(word[0] | word[1] << 8 | word[2] << 16 | static_cast<uint32_t>(word[3]) << 24);
    int64_t size = n < 0 ? -static_cast<int64_t>(n) : n;
    if (size > limit - position - 4) {
      listing.damage = std::string("the entry at offset ") + at + " runs past the package end";
      return;
    }
    ListedEntry entry;
    entry.offset = position;
    entry.storedSize = size;
    entry.compressed = n > 0;
    PayloadScan scan;
    std::string damage = ScanEntry(file, position + 4, size, entry.compressed, scan);
    if (!damage.empty()) {
      listing.damage = damage + " (entry at offset " + at + ")";
      return;
    }
    std::string header = scan.headerEnded ? scan.header : "";
    entry.name = SUB::Item(header, 0, "");
    entry.dosTime = static_cast<uint32_t>(DecimalToInt64(SUB::Item(header, 1, ""), 0));
    entry.payloadSize = scan.payloadSize;
    entry.dataSize = scan.headerEnded ? scan.payloadSize - static_cast<int64_t>(scan.header.size()) - 1 : 0;
    listing.entries.push_back(std::move(entry));
    position += 4 + size;
  }
}

void AppendJsonField(std::string& out, const char* name, const std::string& jsonValue, bool last = false) {
  out += "    ";
  out += JsonString(name);
  out += ": ";
  out += jsonValue;
  out += last ? "\n" : ",\n";
}

std::string JsonBool(bool b) { return b ? "true" : "false"; }

std::string PlainToken(std::string_view scrambled, bool& ok) {
  std::string plain;
  ok = TryDescrambleToken(scrambled, plain);
  return plain;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", b);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonText(std::string_view bytes, int codePage) {
  std::u32string text;
  DecodeUtf8(CodePageToUtf8(bytes, codePage), text);
  std::string out = "\"";
  for (char32_t c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string PrintableText(std::string_view bytes, int codePage) { return Printable(CodePageToUtf8(bytes, codePage)); }

std::string Printable(std::string_view bytes) {
  std::u32string text, shown;
  std::string out;
  if (!DecodeUtf8(bytes, text)) {
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      out += b < 0x20 || b >= 0x7F ? std::string(esc) : std::string(1, c);
    }
    return out;
  }
  for (char32_t c : text) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out += EncodeUtf8(shown);
      shown.clear();
      char esc[8];
      std::snprintf(esc, sizeof esc, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
      out += esc;
    } else {
      shown += c;
    }
  }
  return out + EncodeUtf8(shown);
}

bool ReadListing(PackageListing& listing, std::string& error) {
  BinFile file;
  if (!file.Open(listing.path, BinFile::Mode::Read)) {
    error = "cannot open " + listing.path;
    return false;
  }
  TrailerPlace place;
  if (!listing.info.HasMagic() || !FindTrailer(file, place)) {
    error = listing.path + " is not a package";
    return false;
  }
  if (listing.info.Damaged()) {
    error = listing.path + ": damaged package (a string entry runs past the package end)";
    return false;
  }
  const TPackTrailer& t = listing.info.Trailer;
  listing.computedChecksum = PackageChecksum(listing.path, t.TrailerSize);
  listing.checksumOk = listing.computedChecksum == t.Checksum || listing.computedChecksum == kUncheckedChecksum ||
                       t.Checksum == kUncheckedChecksum;
  WalkEntries(file, place, listing);
  return true;
}

std::string ListingText(const PackageListing& listing) {
  const TGFileInfo& info = listing.info;
  const TPackTrailer& t = info.Trailer;
  std::string out = "Package " + listing.path + "\n\nTrailer\n";
  auto line = [&out](const std::string& name, const std::string& value) {
    out += "  " + name + std::string(name.size() < 27 ? 27 - name.size() : 1, ' ') + value + "\n";
  };
  line("Version", std::to_string(t.Version));
  line("DataOffset", std::to_string(t.DataOffset) + " (first file entry)");
  line("FileCount", std::to_string(t.FileCount));
  line("Magic", Hex32(t.Magic));
  line("Checksum", std::to_string(t.Checksum) + (t.Checksum == kUncheckedChecksum ? " (not checked)"
                                                 : listing.checksumOk ? " (matches)"
                                                                      : " (DIFFERS: file sums to " +
                                                                            std::to_string(listing.computedChecksum) + ")"));
  for (int i = 0; i <= 8; ++i) {
    std::string cluster = i == 0 ? "below 512 B" : ">= " + std::to_string(256 << i) + " B";
    line("SpaceRequired[" + std::to_string(i) + "]", std::to_string(t.SpaceRequired[i]) + "  (clusters " + cluster + ")");
  }
  char optionBits[8];
  std::snprintf(optionBits, sizeof optionBits, "0x%02X", t.Options);
  std::string options = optionBits;
  if (info.ConfirmExtract()) options += " ConfirmExtract";
  if (info.MoreDisks()) options += " MoreDisks";
  if (info.SpanCd()) options += " SpanCd";
  if (info.ShowWindowWhileExtracting()) options += " ShowWindowWhileExtracting";
  if (info.AgentLog()) options += " AgentLog";
  line("Options", options);
  line("WebInstaller", std::to_string(t.WebInstaller));
  line("ConfirmDownload", std::to_string(t.ConfirmDownload));
  line("CreateAgent", std::to_string(t.CreateAgent));
  line("IsAgent", std::to_string(t.IsAgent));
  line("TrailerSize", std::to_string(t.TrailerSize));

  int sections = SUB::Count(info.LanguageBlock);
  out += "\nLanguage block (" + std::to_string(info.LanguageBlock.size()) + " bytes)\n";
  for (int i = 0; i < sections; ++i) {
    std::string section = SUB::Item(info.LanguageBlock, i, "");
    int cp = SectionCodePage(section, listing.codePage);
    out += "  [" + PrintableText(SUB::Item(section, 0, ""), cp) + "]\n";
    int items = SUB::Count(section);
    for (int k = 1; k < items; ++k) out += "    " + PrintableText(SUB::Item(section, k, ""), cp) + "\n";
  }

  auto text = [&listing](std::string_view bytes) { return PrintableText(bytes, listing.codePage); };
  bool ok = false;
  out += "\nUpdate list " + Printable(info.UpdateList) + "\n";
  line("UpdateLocation", text(info.UpdateLocation()));
  line("InfoFile", text(SUB::Item(info.UpdateList, 1, "")));
  line("InfoFileName", text(info.InfoFileName()));
  line("InfoCopyName", text(info.InfoCopyName()));
  line("AgentExeName", text(info.AgentExeName()));
  std::string plain = PlainToken(info.UpdateToken(false), ok);
  line("UpdateToken", ok ? "\"" + Printable(plain) + "\"" : "(malformed)");
  line("HideSetup", Printable(SUB::Item(info.UpdateList, 4, "")));

  if (t.Version >= kVersionWithDownloadList) {
    out += "\nDownload list " + Printable(info.DownloadList) + "\n";
    line("DownloadLocation", text(info.DownloadLocation()));
    line("DownloadFileName", text(info.DownloadFileName()));
    line("AlwaysDownload", Printable(SUB::Item(info.DownloadList, 2, "")));
    plain = PlainToken(info.DownloadToken(false), ok);
    line("DownloadToken", ok ? "\"" + Printable(plain) + "\"" : "(malformed)");
    line("DownloadSize", Printable(info.DownloadSize()));
  }

  out += "\nEntries\n";
  for (const ListedEntry& e : listing.entries) {
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "%12lld bytes %s (%lld stored)", static_cast<long long>(e.payloadSize),
                  e.compressed ? "zlib  " : "stored", static_cast<long long>(e.storedSize));
    out += "  " + DosTimeText(e.dosTime) + "  " + sizes + "  " + PrintableText(e.name, listing.codePage) + "\n";
  }
  return out;
}

std::string ListingJson(const PackageListing& listing) {
  const TGFileInfo& info = listing.info;
  const TPackTrailer& t = info.Trailer;
  std::string out = "{\n  \"file\": " + JsonString(listing.path) + ",\n  \"trailer\": {\n";
  auto number = [](uint64_t v) { return std::to_string(v); };
  AppendJsonField(out, "Reserved0", number(t.Reserved0));
  AppendJsonField(out, "Version", number(t.Version));
  AppendJsonField(out, "DataOffset", number(t.DataOffset));
  AppendJsonField(out, "FileCount", number(t.FileCount));
  AppendJsonField(out, "Magic", number(t.Magic));
  AppendJsonField(out, "Checksum", number(t.Checksum));
  std::string space = "[";
  for (int i = 0; i <= 8; ++i) space += (i ? ", " : "") + number(t.SpaceRequired[i]);
  AppendJsonField(out, "SpaceRequired", space + "]");
  AppendJsonField(out, "Options", number(t.Options));
  AppendJsonField(out, "ConfirmExtract", JsonBool(info.ConfirmExtract()));
  AppendJsonField(out, "MoreDisks", JsonBool(info.MoreDisks()));
  AppendJsonField(out, "SpanCd", JsonBool(info.SpanCd()));
  AppendJsonField(out, "ShowWindowWhileExtracting", JsonBool(info.ShowWindowWhileExtracting()));
  AppendJsonField(out, "AgentLog", JsonBool(info.AgentLog()));
  AppendJsonField(out, "WebInstaller", number(t.WebInstaller));
  AppendJsonField(out, "ConfirmDownload", number(t.ConfirmDownload));
  AppendJsonField(out, "CreateAgent", number(t.CreateAgent));
  AppendJsonField(out, "IsAgent", number(t.IsAgent));
  AppendJsonField(out, "TrailerSize", std::to_string(t.TrailerSize), true);
  out += "  },\n";
  out += "  \"checksum_ok\": " + JsonBool(listing.checksumOk) + ",\n";
  out += "  \"language_block\": " + JsonString(info.LanguageBlock) + ",\n";
  out += "  \"update_list\": " + JsonString(info.UpdateList) + ",\n";
  out += "  \"download_list\": " + JsonString(info.DownloadList) + ",\n";

  out += "  \"languages\": [";
  int sections = SUB::Count(info.LanguageBlock);
  for (int i = 0; i < sections; ++i) {
    std::string section = SUB::Item(info.LanguageBlock, i, "");
    int cp = SectionCodePage(section, listing.codePage);
    out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonText(SUB::Item(section, 0, ""), cp) + ", \"items\": [";
    int items = SUB::Count(section);
    for (int k = 1; k < items; ++k) out += (k > 1 ? ", " : "") + JsonText(SUB::Item(section, k, ""), cp);
    out += "]}";
  }
  out += sections ? "\n  ],\n" : "],\n";

  auto text = [&listing](std::string_view bytes) { return JsonText(bytes, listing.codePage); };
  out += "  \"update\": {\n";
  AppendJsonField(out, "UpdateLocation", text(info.UpdateLocation()));
  AppendJsonField(out, "InfoFile", text(SUB::Item(info.UpdateList, 1, "")));
  AppendJsonField(out, "InfoFileName", text(info.InfoFileName()));
  AppendJsonField(out, "InfoCopyName", text(info.InfoCopyName()));
  AppendJsonField(out, "AgentExeName", text(info.AgentExeName()));
  AppendJsonField(out, "UpdateToken", text(info.UpdateToken(false)));
  AppendJsonField(out, "HideSetup", text(SUB::Item(info.UpdateList, 4, "")), true);
  out += "  },\n";
  if (t.Version >= kVersionWithDownloadList) {
    out += "  \"download\": {\n";
    AppendJsonField(out, "DownloadLocation", text(info.DownloadLocation()));
    AppendJsonField(out, "DownloadFileName", text(info.DownloadFileName()));
    AppendJsonField(out, "AlwaysDownload", text(SUB::Item(info.DownloadList, 2, "")));
    AppendJsonField(out, "DownloadToken", text(info.DownloadToken(false)));
    AppendJsonField(out, "DownloadSize", text(info.DownloadSize()), true);
    out += "  },\n";
  } else {
    out += "  \"download\": null,\n";
  }

  // Plain tokens; null when a token does not descramble.
  bool ok = false;
  out += "  \"tokens\": {\n";
  std::string plain = PlainToken(info.UpdateToken(false), ok);
  AppendJsonField(out, "UpdateToken", ok ? JsonString(plain) : "null", t.Version < kVersionWithDownloadList);
  if (t.Version >= kVersionWithDownloadList) {
    plain = PlainToken(info.DownloadToken(false), ok);
    AppendJsonField(out, "DownloadToken", ok ? JsonString(plain) : "null", true);
  }
  out += "  },\n";

  out += "  \"entries\": [";
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    const ListedEntry& e = listing.entries[i];
    out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonText(e.name, listing.codePage) +
           ", \"dos_time\": " + std::to_string(e.dosTime) + ", \"payload_size\": " + std::to_string(e.payloadSize) +
           ", \"data_size\": " + std::to_string(e.dataSize) + ", \"stored_size\": " + std::to_string(e.storedSize) +
           ", \"compressed\": " + JsonBool(e.compressed) + ", \"offset\": " + std::to_string(e.offset) + "}";
  }
  out += listing.entries.empty() ? "],\n" : "\n  ],\n";
  out += "  \"damage\": " + (listing.damage.empty() ? std::string("null") : JsonString(listing.damage)) + "\n}\n";
  return out;
}

}  // namespace vk
