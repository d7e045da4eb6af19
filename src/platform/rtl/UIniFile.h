#pragma once
// TIniFile: an INI text file read and written key by key, as settings, session and logon files are.
//
// File format as the platform read and wrote it:
// - "[Section]" lines open a section; "key=value" lines inside a section are its keys; a line whose
//   first non-blank character is ";" is a comment; any other line is kept but means nothing. Lines
//   before the first section are kept and never read.
// - Sections and keys are matched without letter case (ASCII), after trimming blanks; when a name
//   occurs twice, the first occurrence is the one read and written.
// - Values are raw: no quotes are stripped and no escapes processed. Blanks and control characters
//   at both ends of a value are dropped when it is read (the platform did the same), so a value
//   cannot keep outer blanks; inner text is kept byte for byte.
// - Reading accepts CR LF, LF and CR alone as line ends, skips a UTF-8 byte-order mark and reads
//   UTF-16 (LE or BE) with its byte-order mark, which a save keeps; writing ends every line with
//   CR LF and keeps a mark the file had. A missing file reads as empty.
//
// Writing is write-through: every Write*/DeleteKey/EraseSection rewrites the file (in place) before
// it returns; a key set again is updated where it stands, a new key goes after the last key of its
// section, a new section is appended at the end; every other line (comments and blank lines
// included) keeps its place. A write that changes nothing does not touch the file. The folder must
// exist: the caller creates it. Failures raise EInOutError naming the file and the system's reason.
// Names and values that would break the file (a line break anywhere, "=" in a key, an empty key, a
// key starting with ";") are refused with an Exception naming the key.
//
// The parsed content is kept between calls and the file is parsed again only when it changed on
// disk (another TIniFile or program wrote it), so reading a file key by key costs one stat per call.
// Not thread-safe: one object is used by one thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorlix {

// The spellings of a Boolean setting, blanks around them and letter case ignored: 1, -1, true, yes,
// on and 0, false, no, off. Any other text (an empty one too, or 2) is none.
bool TryBoolSpelling(std::string_view s, bool& out);

class TStringList;

// One line of an INI file as TIniFile reads it.
struct TIniLine {
    int Number = 0;          // from 1, as an editor counts the lines
    std::string Text;        // the line without its end (UTF-8 when the file is UTF-16)
    std::string Section;     // the section the line stands in (its own name for a header line)
    bool IsSection = false;  // the line opens a section
    std::string Key;         // the key the line sets (trimmed); empty for any other line
};

class TIniFile {
public:
    // createMode: the permission bits a file created by a write gets (before the umask); 0600 for
    // files that hold secrets. An existing file keeps its mode.
    explicit TIniFile(std::string fileName, unsigned createMode = 0666);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return Name; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The default when the key is missing or its value is no number.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    void WriteInteger(std::string_view section, std::string_view key, int value);
    int64_t ReadInt64(std::string_view section, std::string_view key, int64_t def) const;
    void WriteInt64(std::string_view section, std::string_view key, int64_t value);
    // A Boolean spelling (TryBoolSpelling: 1/0, true/false, yes/no, on/off, any letter case; -1 is
    // true); a missing key or an empty value gives the default; any other text raises Exception
    // naming the text, the key, the section and the file.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // Written as trueText ("1", or "-1" for the keys written so) and "0"; a key whose text already
    // spells the value is left as it stands, so that a file saved unchanged keeps its bytes.
    void WriteBool(std::string_view section, std::string_view key, bool value, const char* trueText = "1");
    // With "." as decimal separator (FloatToStr/StrToFloat).
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    void WriteFloat(std::string_view section, std::string_view key, double value);

    // keys: the key names of the section in file order (each once). sections: the section names.
    void ReadSection(std::string_view section, TStringList& keys) const;
    void ReadSections(TStringList& sections) const;
    // values: "key=value" lines of the section in file order.
    void ReadSectionValues(std::string_view section, TStringList& values) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Every line of the file with what it means to the reads: a key is set only by a line inside a
    // section. For checks of files a user writes by hand (a key given twice, a byte that is no
    // UTF-8); the reads themselves take values raw and the first of two.
    std::vector<TIniLine> ReadLines() const;

    // Removes every line of the key in the section; nothing when absent.
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);

private:
    struct TSection {
        std::string Name;
        size_t Header = 0;                                 // line index of "[Name]"
        size_t End = 0;                                    // one past the section's last line
        std::vector<size_t> KeyLines;                      // first line of each distinct key, in order
        std::unordered_map<std::string, size_t> KeyIndex;  // upper-cased key -> line index
    };
    struct TStamp {
        bool Exists = false;
        uint64_t Device = 0, Inode = 0;
        int64_t Size = 0, MTimeNs = 0, CTimeNs = 0;
        bool operator==(const TStamp&) const = default;
    };

    enum class TLineKind { Other, Section, Key };
    // What a line is to the reads; name: the section's or the key's name (trimmed).
    static TLineKind ClassifyLine(std::string_view line, std::string& name);

    void Refresh() const;
    void Parse(std::string raw) const;
    void Reindex() const;
    void Save();
    const TSection* FindSection(std::string_view section) const;
    // Line index of the key's first line in the section, -1 when absent.
    long FindKey(const TSection* s, std::string_view key) const;
    std::string ValueAt(size_t line) const;
    void CheckWrite(std::string_view section, std::string_view key, std::string_view value) const;

    std::string Name;
    unsigned CreateMode;

    // The file as last read or written.
    mutable bool Loaded = false;
    mutable TStamp Stamp;
    mutable int64_t StampTakenNs = 0;  // when Stamp was taken; a file changed in the same tick is re-read
    mutable std::string Raw;
    mutable bool Bom = false;
    mutable int Utf16 = 0;  // 1: the file is UTF-16LE, 2: UTF-16BE (with its byte-order mark)
    mutable std::vector<std::string> Lines;
    mutable std::vector<TSection> Sections;
    mutable std::unordered_map<std::string, size_t> SectionIndex;  // upper-cased name -> first section
};

}  // namespace quorlix
