// vorkit-pack list.
#include "PackList.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "package/PackManifest.h"
#include "package/PackXEntries.h"
#include "package/UnPack.h"
#include "system/VSUB.h"
#include "system/DosTime.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

// Formats the value as "0x" followed by eight upper-case hex digits, zero-padded, so 26 prints as
// "0x0000001A"; the 16-byte buffer holds those ten characters and the NUL.
std::string Hex32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Prints a packed DOS date and time as "YYYY-MM-DD hh:mm:ss", or "invalid" when UnpackDosDateTime
// rejects the value.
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
  // SUB::Value returns the key's text; an empty text leaves value at 0 in the loop below.
  std::string charset = SUB::Value(section, "Charset", true, true, "0", "0");
  int value = 0;
  // Digits build a decimal number, so "204" goes 2, 20, 204. A non-digit, or a fifth digit
  // arriving when the value has already reached 1000, makes the value -1. Any later digit keeps it
  // negative, because 10 times a negative value plus 9 is still negative. CharsetCodePage then
  // gets that negative value.
  for (char c : charset) value = std::isdigit(static_cast<unsigned char>(c)) && value < 1000 ? value * 10 + (c - '0') : -1;
  return CharsetCodePage(value, codePage);
}

// Lists each entry the reader hands over; stored data is only counted.
class ListingSink : public EntrySink {
public:
  explicit ListingSink(PackageListing& listing) : listing_(listing) {}
  void Begin(const FileEntry&) override {}
  void Data(const char*, size_t) override {}
  // Called once per entry after the reader has finished with it. The entry is recorded whatever
  // its name is; a name that CheckEntryName faults is kept with its refusal text, so listings and
  // ListingProblem can show it.
  void End(const FileEntry& entry) override {
    ListedEntry listed;
    listed.entry = entry;
    if (EntryNameFault fault = CheckEntryName(entry.header.path); fault != EntryNameFault::None)
      listed.refused = EntryNameFaultText(fault);
    listing_.entries.push_back(std::move(listed));
  }
  // Data discards anything it receives, and this reports that the sink has no use for payload
  // bytes.
  bool WantsData() const override { return false; }

private:
  // Held by reference: the sink must not outlive the listing it fills.
  PackageListing& listing_;
};

// The further disks of a set with a manifest, each as the extractor takes it:
// present, of this set, matching its hash.
void CheckFurtherDisks(const TSetCheck& check, PackageListing& listing) {
  // Starts from the first disk's trailer. Disk 1 is the package file itself, so the first pass
  // checks disk 2, named by DiskFileName from the package path.
  TPackTrailer trailer = listing.info.Trailer;
  int disk = 1;
  // The chain continues only while the trailer just read carries the MoreDisks bit.
  while (trailer.Options & kOptMoreDisks) {
    std::string path = DiskFileName(listing.path, ++disk);
    // Each disk must exist, belong to this set, and pass CheckDisk, in that order, before its own
    // trailer is read.
    if (!FileExists(path)) RaiseDamagedPackage("disk " + std::to_string(disk) + " (" + path + ") is missing");
    if (!check.IsOfSet(path)) RaiseDamagedPackage(path + " " + std::string(kNotOfThisSetup));
    check.CheckDisk(disk, path, nullptr);
    // Each disk starts from a zeroed trailer, so its Options are the ones LocateTrailer sets for
    // this disk and not the previous disk's.
    trailer = TPackTrailer{};
    LocateTrailer(path, trailer);
    // After the loop this holds the number of the last disk checked.
    listing.disks = disk;
  }
  // Reports the total disk count to the check; it stays 1 when the first trailer has no MoreDisks
  // bit.
  check.SetDone(disk);
}

void WalkEntries(BinFile& file, PackageListing& listing) {
  ReadHooks quiet;
  std::unique_ptr<TEntryReader> entries;
  TSetCheck check;
  // Tells the handler whether the failure came from the first disk's entries or from the later set
  // check.
  bool entriesRead = false;
  try {
    // The span's manifest part decides whether the package is listed as having a manifest at all.
    EntrySpan span = FileEntrySpan(file, true);
    listing.manifest = !span.manifest.empty();
    TPackTrailer trailer{};
    LocateTrailer(file, trailer);
    // The set check is started before the reader exists, so its manifest's expected hashes can be
    // handed to the reader.
    check.Start(file, span, trailer);
    entries = std::make_unique<TEntryReader>(file, span, quiet);
    if (check.Active()) entries->ExpectHashes(&check.Manifest().entries);
    ListingSink sink(listing);
    // Drains every entry into the sink; each call reads one entry and Next returns false after the
    // last.
    while (entries->Next(sink)) {
    }
    // Hands the set check the count of entries read, so it can compare that count with the
    // manifest before the further disks are walked.
    check.FirstDiskDone(entries->EntriesRead());
    entriesRead = true;
    CheckFurtherDisks(check, listing);
  } catch (const EZLibError& e) {
    std::string why = ReadErrorText(e);
    // The offset is added only when the error has a nonzero code and the reader was built. Errors
    // thrown while the span or trailer is read leave entries null.
    if (e.Code() != 0 && entries) why += " (entry at offset " + std::to_string(entries->EntryOffset()) + ")";
    // The entries of the first disk all read: what failed is the set.
    if (!entriesRead) listing.damage = why;
    // With a manifest, any failure here means the manifest does not hold, whether it came from the
    // entries or from the set.
    if (listing.manifest) listing.manifestProblem = why;
  }
}

// jsonValue must already be JSON text, quoted or escaped as needed. last leaves off the trailing
// comma, so the enclosing object stays valid.
void AppendJsonField(std::string& out, const char* name, const std::string& jsonValue, bool last = false) {
  out += "    ";
  out += JsonString(name);
  out += ": ";
  out += jsonValue;
  out += last ? "\n" : ",\n";
}

std::string JsonBool(bool b) { return b ? "true" : "false"; }

// ok reports whether the token descrambled. The returned text is only meaningful when ok is true.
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

// Converts from the code page first, so the escaping below sees characters rather than code-page
// bytes.
std::string PrintableText(std::string_view bytes, int codePage) { return Printable(CodePageToUtf8(bytes, codePage)); }

// Produces one line of readable text with control characters made visible.
std::string Printable(std::string_view bytes) {
  std::u32string text, shown;
  std::string out;
  // Bytes that are not valid UTF-8 are shown byte by byte: printable ASCII as is and every other
  // byte as \xXX. For example, a lone 0xE9 shows as "\xE9".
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
  // listing.info was built from the same path by the PackageListing constructor; this open is for
  // the entry walk.
  if (!file.Open(listing.path, BinFile::Mode::Read)) {
    error = "cannot open " + listing.path;
    return false;
  }
  TrailerPlace place;
  // HasMagic is tested first, so FindTrailer only runs on a file that has the magic.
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
  // The checksum counts as matching when the stored and computed sums agree, or when either of
  // them is kUncheckedChecksum, the value that means no check.
  listing.checksumOk = listing.computedChecksum == t.Checksum || listing.computedChecksum == kUncheckedChecksum ||
                       t.Checksum == kUncheckedChecksum;
  // Problems found while walking the entries do not fail the call. They are left in damage and
  // manifestProblem for ListingProblem and the listings.
  WalkEntries(file, listing);
  return true;
}

std::string ManifestText(const PackageListing& listing) {
  if (!listing.manifest) return "none (the setup is extracted unchecked)";
  if (!listing.manifestProblem.empty()) return "DOES NOT HOLD: " + listing.manifestProblem;
  TPackTrailer t = listing.info.Trailer;
  std::string id;
  // The set id is printed as lower-case hex, two digits per byte.
  for (uint8_t byte : TrailerSetId(t)) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    id += hex;
  }
  return "holds (set " + id + ", " + std::to_string(listing.disks) + " disk file(s))";
}

// Only one problem is reported, chosen in this order: damage, manifest mismatch, checksum, then
// the first refused entry. Later refused entries are not named.
std::string ListingProblem(const PackageListing& listing) {
  if (!listing.damage.empty()) return listing.path + ": damaged package: " + listing.damage;
  if (!listing.manifestProblem.empty()) return listing.path + ": the set does not match its manifest: " + listing.manifestProblem;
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
    // Values start in column 27 after the two-space indent. "Version" (7 characters) gets 20
    // blanks; a name of 27 characters or more gets a single blank.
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
    // Slot i is labelled with clusters of 256 << i bytes: slot 1 is ">= 512 B" and slot 8 is ">=
    // 65536 B". Slot 0 covers clusters below 512 bytes.
    std::string cluster = i == 0 ? "below 512 B" : ">= " + std::to_string(256 << i) + " B";
    line("SpaceRequired[" + std::to_string(i) + "]", std::to_string(t.SpaceRequired[i]) + "  (clusters " + cluster + ")");
  }
  char optionBits[8];
  // The raw Options byte is shown first, then the name of each flag TGFileInfo reports as set.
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
  line("Manifest", ManifestText(listing));

  // In each section, item 0 is its name and the later items are its lines. Each section is decoded
  // with its own Charset code page, not the package's.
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
  // The list itself is shown raw through Printable; the fields below are decoded with the package
  // code page.
  out += "\nUpdate list " + Printable(info.UpdateList) + "\n";
  line("UpdateLocation", text(info.UpdateLocation()));
  line("InfoFile", text(info.Item(UpdateItem::InfoFile)));
  line("InfoFileName", text(info.InfoFileName()));
  line("InfoCopyName", text(info.InfoCopyName()));
  line("AgentExeName", text(info.AgentExeName()));
  // The token is shown after descrambling, in quotes, or as "(malformed)" when it does not
  // descramble.
  std::string plain = PlainToken(info.UpdateToken(false), ok);
  line("UpdateToken", ok ? "\"" + Printable(plain) + "\"" : "(malformed)");
  line("HideSetup", Printable(info.Item(UpdateItem::HideSetup)));

  // Older trailer versions have no download list, so the section is left out rather than printed
  // empty.
  if (t.Version >= kVersionWithDownloadList) {
    out += "\nDownload list " + Printable(info.DownloadList) + "\n";
    line("DownloadLocation", text(info.DownloadLocation()));
    line("DownloadFileName", text(info.DownloadFileName()));
    line("AlwaysDownload", Printable(info.Item(DownloadItem::AlwaysDownload)));
    plain = PlainToken(info.DownloadToken(false), ok);
    line("DownloadToken", ok ? "\"" + Printable(plain) + "\"" : "(malformed)");
    line("DownloadSize", Printable(info.DownloadSize()));
  }

  out += "\nEntries\n";
  for (const ListedEntry& listed : listing.entries) {
    const FileEntry& e = listed.entry;
    char sizes[96];
    // "zlib  " is padded to the width of "stored" so the name column lines up. The first size is
    // PayloadSize (header, NUL and inflated data).
    std::snprintf(sizes, sizeof sizes, "%12lld bytes %s (%lld stored)", static_cast<long long>(listed.PayloadSize()),
                  e.compressed ? "zlib  " : "stored", static_cast<long long>(e.storedSize));
    out += "  " + DosTimeText(e.header.dosTime) + "  " + sizes + "  " + PrintableText(e.header.NameItem(), listing.codePage);
    if (!listed.refused.empty()) out += "  (refused: " + listed.refused + ")";
    out += "\n";
  }
  return out;
}

// Built by hand with fixed indentation. Whether a comma is written depends on whether each field
// is the last one, so adding a field means updating the last flags.
std::string ListingJson(const PackageListing& listing) {
  const TGFileInfo& info = listing.info;
  const TPackTrailer& t = info.Trailer;
  std::string out = "{\n  \"file\": " + JsonString(listing.path) + ",\n  \"trailer\": {\n";
  // Every trailer field is widened to uint64_t before printing, so fields of any unsigned width
  // print as plain decimals.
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
  // "manifest" is null when the package has none. Otherwise it is an object: holds is true when no
  // manifest problem was recorded, and problem is null in that case.
  out += "  \"manifest\": " + std::string(!listing.manifest ? "null" : "{\"holds\": " + JsonBool(listing.manifestProblem.empty()) +
                                          ", \"problem\": " + (listing.manifestProblem.empty() ? std::string("null") : JsonString(listing.manifestProblem)) +
                                          ", \"disks\": " + std::to_string(listing.disks) + "}") + ",\n";
  // The raw blocks go through JsonString byte by byte, so they can be recovered exactly; the
  // decoded forms follow below.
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
  // With no sections the array closes on the same line as "[]"; otherwise it closes on its own
  // indented line.
  out += sections ? "\n  ],\n" : "],\n";

  auto text = [&listing](std::string_view bytes) { return JsonText(bytes, listing.codePage); };
  out += "  \"update\": {\n";
  AppendJsonField(out, "UpdateLocation", text(info.UpdateLocation()));
  AppendJsonField(out, "InfoFile", text(info.Item(UpdateItem::InfoFile)));
  AppendJsonField(out, "InfoFileName", text(info.InfoFileName()));
  AppendJsonField(out, "InfoCopyName", text(info.InfoCopyName()));
  AppendJsonField(out, "AgentExeName", text(info.AgentExeName()));
  // This is the stored, scrambled token; the plain one goes under "tokens".
  AppendJsonField(out, "UpdateToken", text(info.UpdateToken(false)));
  AppendJsonField(out, "HideSetup", text(info.Item(UpdateItem::HideSetup)), true);
  out += "  },\n";
  if (t.Version >= kVersionWithDownloadList) {
    out += "  \"download\": {\n";
    AppendJsonField(out, "DownloadLocation", text(info.DownloadLocation()));
    AppendJsonField(out, "DownloadFileName", text(info.DownloadFileName()));
    AppendJsonField(out, "AlwaysDownload", text(info.Item(DownloadItem::AlwaysDownload)));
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
  // UpdateToken is the last field only when no DownloadToken follows, which happens for versions
  // without a download list.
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
    out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonText(e.header.NameItem(), listing.codePage) +
           ", \"path\": " + JsonText(e.header.path, listing.codePage) + ", \"run\": " + JsonBool(e.header.run) +
           ", \"params\": " + JsonText(e.header.params, listing.codePage) + ", \"dos_time\": " + std::to_string(e.header.dosTime) +
           ", \"payload_size\": " + std::to_string(listed.PayloadSize()) + ", \"data_size\": " +
           std::to_string(e.dataSize) + ", \"stored_size\": " + std::to_string(e.storedSize) +
           ", \"compressed\": " + JsonBool(e.compressed) + ", \"offset\": " + std::to_string(e.offset) +
           ", \"refused\": " + (listed.refused.empty() ? std::string("null") : JsonString(listed.refused)) + "}";
  }
  // An empty entry list prints as "[]"; a non-empty one closes on its own line.
  out += listing.entries.empty() ? "],\n" : "\n  ],\n";
  // "damage" is the document's last field, so no comma follows it.
  out += "  \"damage\": " + (listing.damage.empty() ? std::string("null") : JsonString(listing.damage)) + "\n}\n";
  return out;
}

}  // namespace vk
