// vorkit-pack list.
#include "PackList.h"

#include <cstdio>
#include <memory>

#include "package/PackXEntries.h"
#include "package/VSUB.h"
#include "system/DosTime.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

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

// Bytes for a terminal: control bytes as \xNN.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

// Lists each entry the reader hands over; stored data is only counted.
class ListingSink : public EntrySink {
public:
  explicit ListingSink(PackageListing& listing) : listing_(listing) {}
  void Begin(const FileEntry&) override {}
  void Data(const char*, size_t) override {}
  void End(const FileEntry& entry) override {
    ListedEntry listed;
    listed.entry = entry;
    if (EntryNameFault fault = CheckEntryName(entry.header.path); fault != EntryNameFault::None)
      listed.refused = EntryNameFaultText(fault);
    listing_.entries.push_back(std::move(listed));
  }
  bool WantsData() const override { return false; }

private:
  PackageListing& listing_;
};

void WalkEntries(BinFile& file, PackageListing& listing) {
  ReadHooks quiet;
  std::unique_ptr<TEntryReader> entries;
  try {
    entries = std::make_unique<TEntryReader>(file, FileEntrySpan(file, true), quiet);
    ListingSink sink(listing);
    while (entries->Next(sink)) {
    }
  } catch (const EZLibError& e) {
    listing.damage = ReadErrorText(e);
    if (e.Code() != 0 && entries) listing.damage += " (entry at offset " + std::to_string(entries->EntryOffset()) + ")";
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
    error = listing.path + ": damaged package: " + listing.info.DamageText();
    return false;
  }
  const TPackTrailer& t = listing.info.Trailer;
  listing.computedChecksum = PackageChecksum(listing.path, t.TrailerSize);
  listing.checksumOk = listing.computedChecksum == t.Checksum || listing.computedChecksum == kUncheckedChecksum ||
                       t.Checksum == kUncheckedChecksum;
  WalkEntries(file, listing);
  return true;
}

std::string ListingProblem(const PackageListing& listing) {
  if (!listing.damage.empty()) return listing.path + ": damaged package: " + listing.damage;
  if (!listing.checksumOk) return listing.path + ": the checksum DIFFERS: the package is damaged or was changed";
  for (const ListedEntry& e : listing.entries)
    if (!e.refused.empty())
      return listing.path + ": the extractor refuses the entry " + JsonString(e.entry.header.path) + ": " + e.refused;
  return "";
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
    out += "  [" + Printable(SUB::Item(section, 0, "")) + "]\n";
    int items = SUB::Count(section);
    for (int k = 1; k < items; ++k) out += "    " + Printable(SUB::Item(section, k, "")) + "\n";
  }

  bool ok = false;
  out += "\nUpdate list " + Printable(info.UpdateList) + "\n";
  line("UpdateLocation", Printable(info.UpdateLocation()));
  line("InfoFile", Printable(info.Item(UpdateItem::InfoFile)));
  line("InfoFileName", Printable(info.InfoFileName()));
  line("InfoCopyName", Printable(info.InfoCopyName()));
  line("AgentExeName", Printable(info.AgentExeName()));
  std::string plain = PlainToken(info.UpdateToken(false), ok);
  line("UpdateToken", ok ? "\"" + Printable(plain) + "\"" : "(malformed)");
  line("HideSetup", Printable(info.Item(UpdateItem::HideSetup)));

  if (t.Version >= kVersionWithDownloadList) {
    out += "\nDownload list " + Printable(info.DownloadList) + "\n";
    line("DownloadLocation", Printable(info.DownloadLocation()));
    line("DownloadFileName", Printable(info.DownloadFileName()));
    line("AlwaysDownload", Printable(info.Item(DownloadItem::AlwaysDownload)));
    plain = PlainToken(info.DownloadToken(false), ok);
    line("DownloadToken", ok ? "\"" + Printable(plain) + "\"" : "(malformed)");
    line("DownloadSize", Printable(info.DownloadSize()));
  }

  out += "\nEntries\n";
  for (const ListedEntry& listed : listing.entries) {
    const FileEntry& e = listed.entry;
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "%12lld bytes %s (%lld stored)", static_cast<long long>(listed.PayloadSize()),
                  e.compressed ? "zlib  " : "stored", static_cast<long long>(e.storedSize));
    out += "  " + DosTimeText(e.header.dosTime) + "  " + sizes + "  " + Printable(e.header.NameItem());
    if (!listed.refused.empty()) out += "  (refused: " + listed.refused + ")";
    out += "\n";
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
    out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(SUB::Item(section, 0, "")) + ", \"items\": [";
    int items = SUB::Count(section);
    for (int k = 1; k < items; ++k) out += (k > 1 ? ", " : "") + JsonString(SUB::Item(section, k, ""));
    out += "]}";
  }
  out += sections ? "\n  ],\n" : "],\n";

  out += "  \"update\": {\n";
  AppendJsonField(out, "UpdateLocation", JsonString(info.UpdateLocation()));
  AppendJsonField(out, "InfoFile", JsonString(info.Item(UpdateItem::InfoFile)));
  AppendJsonField(out, "InfoFileName", JsonString(info.InfoFileName()));
  AppendJsonField(out, "InfoCopyName", JsonString(info.InfoCopyName()));
  AppendJsonField(out, "AgentExeName", JsonString(info.AgentExeName()));
  AppendJsonField(out, "UpdateToken", JsonString(info.UpdateToken(false)));
  AppendJsonField(out, "HideSetup", JsonString(info.Item(UpdateItem::HideSetup)), true);
  out += "  },\n";
  if (t.Version >= kVersionWithDownloadList) {
    out += "  \"download\": {\n";
    AppendJsonField(out, "DownloadLocation", JsonString(info.DownloadLocation()));
    AppendJsonField(out, "DownloadFileName", JsonString(info.DownloadFileName()));
    AppendJsonField(out, "AlwaysDownload", JsonString(info.Item(DownloadItem::AlwaysDownload)));
    AppendJsonField(out, "DownloadToken", JsonString(info.DownloadToken(false)));
    AppendJsonField(out, "DownloadSize", JsonString(info.DownloadSize()), true);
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
    const ListedEntry& listed = listing.entries[i];
    const FileEntry& e = listed.entry;
    out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(e.header.NameItem()) +
           ", \"path\": " + JsonString(e.header.path) + ", \"run\": " + JsonBool(e.header.run) +
           ", \"params\": " + JsonString(e.header.params) + ", \"dos_time\": " + std::to_string(e.header.dosTime) +
           ", \"payload_size\": " + std::to_string(listed.PayloadSize()) + ", \"data_size\": " +
           std::to_string(e.dataSize) + ", \"stored_size\": " + std::to_string(e.storedSize) +
           ", \"compressed\": " + JsonBool(e.compressed) + ", \"offset\": " + std::to_string(e.offset) +
           ", \"refused\": " + (listed.refused.empty() ? std::string("null") : JsonString(listed.refused)) + "}";
  }
  out += listing.entries.empty() ? "],\n" : "\n  ],\n";
  out += "  \"damage\": " + (listing.damage.empty() ? std::string("null") : JsonString(listing.damage)) + "\n}\n";
  return out;
}

}  // namespace vk
