// Makes compiled resource files, for both builds. The package's, from their readable sources:
//
//   MakeResources SOURCES OUTPUT_DIR [NAME]
//
// reads Manifest.txt, Description.txt, Palette.txt and Options.txt from SOURCES and writes
//   NAME.res          (Horolan.res unless NAME is given) the compiled resource file, one palette
//                     picture for each class of Palette.txt: the native build links it into the
//                     library as it is, and the Windows build's resource compiler takes it
//                     unchanged;
//   Description.txt0  the description as single-byte text with its zero, for read-only data.
// Every resource's data is padded with zeros to a multiple of four bytes, and the size recorded
// for it counts the padding.
//
// A program's, from files taken as they are:
//
//   MakeResources --rcdata LIST OUTPUT.res
//
// reads LIST, one resource a line, "NAME PATH", and writes OUTPUT.res with the bytes of each
// file as the RCDATA resource NAME (stored in capitals). The size recorded is the file's own;
// the padding that follows it is not counted.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

class TSourceError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

void PutWord(TBytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutDWord(TBytes& out, std::uint32_t value) {
  PutWord(out, static_cast<std::uint16_t>(value));
  PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

void PutText(TBytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void PadToFour(TBytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// The source's lines without comments ('#' first) and blank lines, each with its line number.
std::vector<std::pair<int, std::string>> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in)
    throw TSourceError(path.string() + ": cannot be read");
  std::vector<std::pair<int, std::string>> lines;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line.front() == '#')
      continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

[[noreturn]] void Fail(const std::filesystem::path& path, int line, const std::string& what) {
  throw TSourceError(path.string() + ":" + std::to_string(line) + ": " + what);
}

std::uint8_t ParseByte(const std::filesystem::path& path, int line, const std::string& text) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 0);
  } catch (const std::exception&) {
    Fail(path, line, "'" + text + "' is not a number");
  }
  if (used != text.size() || value > 0xFF)
    Fail(path, line, "'" + text + "' is not a byte");
  return static_cast<std::uint8_t>(value);
}

// A text for the single-byte tables: printable ASCII, so that both spellings agree.
std::string CheckName(const std::filesystem::path& path, int line, const std::string& text) {
  if (text.empty())
    Fail(path, line, "a name is missing");
  for (char c : text) {
    if (c < 0x20 || c > 0x7E)
      Fail(path, line, "names are printable ASCII");
  }
  return text;
}

// flags WORD...; requires NAME hash H; contains NAME flags F hash H.
TBytes MakeManifest(const std::filesystem::path& path) {
  static const std::map<std::string, std::uint32_t> flagWords = {
      {"run-only", 1u << 0},          // for applications only, never the designer
      {"design-only", 1u << 1},       // for the designer host only
      {"executable", 0u << 30},       // kind of module, bits 30 and 31
      {"package-library", 1u << 30},  //
      {"library", 2u << 30},          //
  };
  std::uint32_t flags = 0;
  bool haveFlags = false;
  std::vector<std::pair<std::uint8_t, std::string>> required;
  struct TContains {
    std::uint8_t Flags;
    std::uint8_t Hash;
    std::string Name;
  };
  std::vector<TContains> contains;
  for (const auto& [line, text] : ReadLines(path)) {
    std::istringstream words(text);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (w[0] == "flags" && !haveFlags) {
      haveFlags = true;
      for (std::size_t i = 1; i < w.size(); ++i) {
        auto it = flagWords.find(w[i]);
        if (it == flagWords.end())
          Fail(path, line, "unknown flag '" + w[i] + "'");
        flags |= it->second;
      }
    } else if (w[0] == "requires" && w.size() == 4 && w[2] == "hash") {
      required.emplace_back(ParseByte(path, line, w[3]), CheckName(path, line, w[1]));
    } else if (w[0] == "contains" && w.size() == 6 && w[2] == "flags" && w[4] == "hash") {
      contains.push_back(
          {ParseByte(path, line, w[3]), ParseByte(path, line, w[5]), CheckName(path, line, w[1])});
    } else {
      Fail(path, line,
           "expected 'flags ...', 'requires NAME hash H' or "
           "'contains NAME flags F hash H'");
    }
  }
  if (!haveFlags)
    Fail(path, 0, "no flags line");

  // The fields follow one another without alignment.
  TBytes out;
  PutDWord(out, flags);
  PutDWord(out, static_cast<std::uint32_t>(required.size()));
  for (const auto& [hash, name] : required) {
    out.push_back(hash);
    PutText(out, name);
  }
  PutDWord(out, static_cast<std::uint32_t>(contains.size()));
  for (const TContains& c : contains) {
    out.push_back(c.Flags);
    out.push_back(c.Hash);
    PutText(out, c.Name);
  }
  return out;
}

std::string ReadDescription(const std::filesystem::path& path) {
  const auto lines = ReadLines(path);
  if (lines.size() != 1)
    Fail(path, 0, "the description is one line");
  return CheckName(path, lines[0].first, lines[0].second);
}

TBytes MakeDescription(const std::string& text) {
  TBytes out;
  for (char c : text) PutWord(out, static_cast<std::uint8_t>(c));
  PutWord(out, 0);
  return out;
}

// The palette pictures: 8-bit device-independent bitmaps without a file header.
struct TPalette {
  std::string ClassName;
  TBytes Bitmap;
};

constexpr int PictureSize = 24;

// The pixels a picture may hold, as indexes into the 3-3-2 colour table below.
const std::map<char, std::uint8_t>& PictureColours() {
  static const std::map<char, std::uint8_t> colours = {
      {'.', 255},  // white
      {'X', 0},    // black
      {'r', 224},  // red 255, green 0, blue 0
      {'o', 72},   // dark olive: red 64, green 64, blue 0
      {'g', 146},  // grey: red 128, green 128, blue 128
      {'b', 3},    // blue: red 0, green 0, blue 255
  };
  return colours;
}

TBytes MakeBitmap(const std::vector<std::string>& rows);

// Palette.txt: for each class a `class NAME` line and its picture, 24 rows of 24 pixels.
std::vector<TPalette> MakePalettes(const std::filesystem::path& path) {
  const auto& colours = PictureColours();
  std::vector<TPalette> palettes;
  std::vector<std::string> rows;
  int classLine = 0;
  auto finish = [&] {
    if (rows.size() != PictureSize)
      Fail(path, classLine, "the picture has 24 rows");
    palettes.back().Bitmap = MakeBitmap(rows);
    rows.clear();
  };
  for (const auto& [line, text] : ReadLines(path)) {
    if (text.rfind("class ", 0) == 0) {
      if (!palettes.empty())
        finish();
      const std::string name = CheckName(path, line, text.substr(6));
      for (const TPalette& known : palettes) {
        if (known.ClassName == name)
          Fail(path, line, "a second picture of " + name);
      }
      palettes.push_back({name, {}});
      classLine = line;
      continue;
    }
    if (palettes.empty())
      Fail(path, line, "no 'class NAME' line");
    if (text.size() != PictureSize)
      Fail(path, line, "a row holds 24 pixels");
    for (char c : text) {
      if (!colours.contains(c))
        Fail(path, line, std::string("unknown pixel '") + c + "'");
    }
    rows.push_back(text);
  }
  if (palettes.empty())
    Fail(path, 0, "no 'class NAME' line");
  finish();
  return palettes;
}

TBytes MakeBitmap(const std::vector<std::string>& rows) {
  constexpr int Size = PictureSize;
  const auto& colours = PictureColours();
  TBytes out;
  PutDWord(out, 40);           // header size
  PutDWord(out, Size);         // width
  PutDWord(out, Size);         // height, positive: the bottom row comes first
  PutWord(out, 1);             // planes
  PutWord(out, 8);             // bits per pixel
  PutDWord(out, 0);            // no compression
  PutDWord(out, Size * Size);  // image size; rows of 24 bytes need no padding
  PutDWord(out, 0);            // horizontal resolution
  PutDWord(out, 0);            // vertical resolution
  PutDWord(out, 0);            // colours used: the whole table
  PutDWord(out, 0);            // colours important
  constexpr std::array<std::uint8_t, 8> threeBits = {0, 32, 64, 96, 128, 160, 192, 255};
  constexpr std::array<std::uint8_t, 4> twoBits = {0, 64, 128, 255};
  for (int i = 0; i < 256; ++i) {
    out.push_back(twoBits[i & 3]);           // blue: bits 1 to 0
    out.push_back(threeBits[(i >> 2) & 7]);  // green: bits 4 to 2
    out.push_back(threeBits[(i >> 5) & 7]);  // red: bits 7 to 5
    out.push_back(0);
  }
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    for (char c : *row) out.push_back(colours.at(c));
  }
  return out;
}

// Three length-prefixed single-byte texts: switches, aliases, description.
TBytes MakeOptions(const std::filesystem::path& path, const std::string& description) {
  std::map<std::string, std::string> fields;
  for (const auto& [line, text] : ReadLines(path)) {
    const std::size_t space = text.find(' ');
    const std::string key = text.substr(0, space);
    if ((key != "switches" && key != "aliases") || space == std::string::npos ||
        fields.contains(key)) {
      Fail(path, line, "expected one 'switches TEXT' and one 'aliases TEXT'");
    }
    fields[key] = CheckName(path, line, text.substr(space + 1));
  }
  TBytes out;
  for (const std::string& text : {fields["switches"], fields["aliases"], description}) {
    if (text.size() > 255)
      Fail(path, 0, "a text of the options is longer than 255");
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

// A type or name given by number: 0xFFFF, then the number.
TBytes NumberId(std::uint16_t number) {
  TBytes id;
  PutWord(id, 0xFFFF);
  PutWord(id, number);
  return id;
}

// A name given as text: upper-case UTF-16, ended by a zero.
TBytes TextId(const std::string& name) {
  TBytes id;
  for (char c : name) PutWord(id, static_cast<std::uint8_t>(std::toupper(c)));
  PutWord(id, 0);
  return id;
}

// One entry of a resource file: header (sizes, type, name, language 0) and padded data. The
// size recorded counts the padding unless the data is to be read back exactly as given.
enum class TRecordedSize { Padded, Exact };
void PutEntry(TBytes& file, const TBytes& type, const TBytes& name, std::uint16_t memoryFlags,
              TBytes data, TRecordedSize size = TRecordedSize::Padded) {
  const std::size_t exactSize = data.size();
  PadToFour(data);
  TBytes header = type;
  header.insert(header.end(), name.begin(), name.end());
  PadToFour(header);
  PutDWord(header, 0);  // data version
  PutWord(header, memoryFlags);
  PutWord(header, 0);   // language
  PutDWord(header, 0);  // version
  PutDWord(header, 0);  // characteristics
  PutDWord(file,
           static_cast<std::uint32_t>(size == TRecordedSize::Exact ? exactSize : data.size()));
  PutDWord(file, static_cast<std::uint32_t>(header.size() + 8));
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), data.begin(), data.end());
}

constexpr std::uint16_t Bitmap = 2;
constexpr std::uint16_t RCData = 10;
constexpr std::uint16_t MoveablePure = 0x0030;

void PutResource(TBytes& file, std::uint16_t type, const std::string& name, TBytes data) {
  PutEntry(file, NumberId(type), TextId(name), MoveablePure, std::move(data));
}

// Writes beside the target and renames it over, so that a failed write leaves no file that a
// build would take for finished.
void Write(const std::filesystem::path& path, const TBytes& bytes) {
  std::filesystem::path partial = path;
  partial += ".partial";
  std::ofstream out(partial, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  std::error_code error;
  if (out)
    std::filesystem::rename(partial, path, error);
  if (!out || error) {
    std::filesystem::remove(partial, error);
    throw TSourceError(path.string() + ": cannot be written");
  }
}

TBytes ReadWhole(const std::filesystem::path& list, int line, const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    Fail(list, line, "'" + path.string() + "' is not a file");
  // A resource's size is a 32-bit field; far less than that is plenty for a program's data.
  constexpr std::uintmax_t MaxSize = std::uintmax_t{1} << 30;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > MaxSize)
    Fail(list, line, "'" + path.string() + "' is larger than a resource may be");
  std::ifstream in(path, std::ios::binary);
  TBytes data{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof())
    Fail(list, line, "'" + path.string() + "' cannot be read");
  return data;
}

// The program's resources: each line of `list` names one and the file that holds its data.
TBytes MakeProgramResources(const std::filesystem::path& list) {
  TBytes file;
  PutEntry(file, NumberId(0), NumberId(0), 0, {});  // opens every 32-bit resource file
  std::map<std::string, int> seen;
  for (const auto& [line, text] : ReadLines(list)) {
    const std::size_t space = text.find(' ');
    if (space == std::string::npos || space + 1 == text.size())
      Fail(list, line, "expected 'NAME PATH'");
    std::string name = CheckName(list, line, text.substr(0, space));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const auto [at, added] = seen.emplace(name, line); !added)
      Fail(list, line,
           "the resource " + name + " is already on line " + std::to_string(at->second));
    PutEntry(file, NumberId(RCData), TextId(name), MoveablePure,
             ReadWhole(list, line, text.substr(space + 1)), TRecordedSize::Exact);
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const bool program = argc == 4 && std::string_view(argv[1]) == "--rcdata";
  if ((argc != 3 && argc != 4) ||
      (argc == 4 && std::string_view(argv[1]).starts_with("-") && !program)) {
    std::cerr << "usage: MakeResources SOURCES OUTPUT_DIR [NAME]\n"
                 "       MakeResources --rcdata LIST OUTPUT.res\n";
    return 2;
  }
  if (program) {
    try {
      Write(argv[3], MakeProgramResources(argv[2]));
    } catch (const std::exception& error) {
      std::cerr << "MakeResources: " << error.what() << "\n";
      return 1;
    }
    return 0;
  }
  const std::filesystem::path sources = argv[1];
  const std::filesystem::path output = argv[2];
  const std::string name = argc == 4 ? argv[3] : "Horolan";
  try {
    const std::string description = ReadDescription(sources / "Description.txt");
    const std::vector<TPalette> palettes = MakePalettes(sources / "Palette.txt");

    TBytes file;
    PutEntry(file, NumberId(0), NumberId(0), 0, {});  // opens every 32-bit resource file
    for (const TPalette& palette : palettes)
      PutResource(file, Bitmap, palette.ClassName, palette.Bitmap);
    PutResource(file, RCData, "DESCRIPTION", MakeDescription(description));
    PutResource(file, RCData, "PACKAGEINFO", MakeManifest(sources / "Manifest.txt"));
    PutResource(file, RCData, "PACKAGEOPTIONS", MakeOptions(sources / "Options.txt", description));

    std::filesystem::create_directories(output);
    Write(output / (name + ".res"), file);
    TBytes single(description.begin(), description.end());
    single.push_back(0);
    Write(output / "Description.txt0", single);
  } catch (const std::exception& error) {
    std::cerr << "MakeResources: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
