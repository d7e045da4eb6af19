/*
 * Keeps an INI file's lines in memory and serves reads and write-through edits from them. Every
 * public call starts with Refresh, which stats the file and calls Parse only when the stamp, or
 * the content within the racy window, shows a change. Parse strips a byte-order mark, decodes
 * UTF-16, splits the text into Lines and calls Reindex to build the section and key indexes.
 * Writes are checked by CheckWrite, edit Lines, then call Save, which rewrites the whole file in
 * its original encoding and records the new stamp and bytes.
 */
#include "platform/rtl/UIniFile.h"

#include "platform/rtl/UCodecs.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// File times can be as coarse as the file system's tick (up to 2 s); a file whose time is that close
// to the moment it was last seen may have changed again without a new time, so it is compared by
// content instead.
constexpr int64_t kRacyWindowNs = 2'000'000'000;

// Wall-clock nanoseconds, the same clock that file modification times use, so the two can be
// compared in Refresh.
int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// For example, {tv_sec = 3, tv_nsec = 5} gives 3000000005.
int64_t ToNs(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

inline bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The text must already pass IsSectionHeader (at least two bytes), or size() - 2 wraps around; "[
// Main ]" gives "Main".
std::string SectionHeaderName(std::string_view trimmed) {
    return Trim(trimmed.substr(1, trimmed.size() - 2));
}

// Expects trimmed text; "[]" passes and yields an empty section name.
bool IsSectionHeader(std::string_view trimmed) {
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

}  // namespace

// Touches no file: Loaded starts false, so the first call that runs Refresh reads the file.
TIniFile::TIniFile(std::string fileName, unsigned createMode)
    : Name(std::move(fileName)), CreateMode(createMode) {}

// The clock is read before stat, so a change made during this call falls inside the racy window of
// the next one.
void TIniFile::Refresh() const {
    const int64_t takenNs = NowNs();
    struct stat st {};
    if (::stat(Name.c_str(), &st) != 0) {
        // Only a missing file or a missing folder on the way reads as empty; any other stat
        // failure raises.
        if (errno != ENOENT && errno != ENOTDIR) RaiseFileError("read", Name, errno);
        // Parses the empty text only on the first load or when the file has just vanished, not on
        // every call while it stays missing.
        if (!Loaded || Stamp.Exists) Parse(std::string());
        Stamp = TStamp{};
        Loaded = true;
        return;
    }
    auto stampOf = [](const struct stat& s) {
        TStamp t;
        t.Exists = true;
        t.Device = s.st_dev;
        t.Inode = s.st_ino;
        t.Size = s.st_size;
        t.MTimeNs = ToNs(s.st_mtim);
        t.CTimeNs = ToNs(s.st_ctim);
        return t;
    };
    TStamp now = stampOf(st);
    // For example, with StampTakenNs = 10.5 s, an mtime of 9.0 s is racy (11.0 >= 10.5) and is
    // read again; an mtime of 8.0 s is not.
    const bool racy = now.MTimeNs + kRacyWindowNs >= StampTakenNs;
    if (Loaded && now == Stamp && !racy) return;

    // The stamp is the one taken before reading: should the file change in between, the next call
    // sees a newer stamp and reads again.
    std::string raw = ReadFileBytes(Name);
    Stamp = now;
    StampTakenNs = takenNs;
    // A racy re-read that finds the same bytes keeps Lines and the indexes as they are.
    if (!Loaded || raw != Raw) Parse(std::move(raw));
    Loaded = true;
}

// Raw keeps the file's bytes undecoded so that Refresh can compare them; Lines holds the decoded
// text.
void TIniFile::Parse(std::string raw) const {
    Raw = std::move(raw);
    Lines.clear();
    std::string_view text(Raw);
    // A UTF-8 mark is dropped from the text but remembered, so Save writes it back.
    Bom = text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF";
    if (Bom) text.remove_prefix(3);
    // A file saved as "Unicode" by a Windows editor: UTF-16 with its byte-order mark.
    Utf16 = 0;
    std::string decoded;
    // UTF-16 is looked for only when no UTF-8 mark was found, so Bom and Utf16 are never both set.
    if (!Bom && text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        Utf16 = text[0] == '\xFF' ? 1 : 2;
        // An odd trailing byte is dropped: 9 bytes after the 2-byte mark leave 7, cut to 6.
        const std::string_view body = text.substr(2, (text.size() - 2) & ~size_t(1));
        decoded = Utf16 == 1 ? Utf16LEToUtf8(body) : Utf16BEToUtf8(body);
        text = decoded;
    }
    // CR LF, LF and CR alone (as old Mac editors save) each end a line.
    size_t start = 0;
    // "a\r\nb\rc\n" gives "a", "b" and "c"; a final line end adds no empty line, and empty text
    // gives no lines.
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            Lines.emplace_back(text.substr(start));
            break;
        }
        Lines.emplace_back(text.substr(start, end - start));
        // CR followed by LF counts as one line end, not two.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    Reindex();
}

// The header test comes before the "=" test, so "[a=b]" is a section. "=x" and lines starting with
// ";" are Other.
TIniFile::TLineKind TIniFile::ClassifyLine(std::string_view line, std::string& name) {
    const std::string t = Trim(line);
    name.clear();
    if (t.empty() || t[0] == ';') return TLineKind::Other;
    if (IsSectionHeader(t)) {
        name = SectionHeaderName(t);
        return TLineKind::Section;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return TLineKind::Other;
    name = TrimRight(std::string_view(t).substr(0, eq));
    return name.empty() ? TLineKind::Other : TLineKind::Key;
}

// Sections keeps every header in file order, duplicates included; emplace never overwrites, so
// SectionIndex and KeyIndex keep the first occurrence.
void TIniFile::Reindex() const {
    Sections.clear();
    SectionIndex.clear();
    std::string name;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const TLineKind kind = ClassifyLine(Lines[i], name);
        if (kind == TLineKind::Section) {
            // A section ends at the next header, so the lines before that header (comments,
            // blanks) belong to it.
            if (!Sections.empty()) Sections.back().End = i;
            TSection s;
            s.Name = name;
            s.Header = i;
            SectionIndex.emplace(UpperCase(s.Name), Sections.size());
            Sections.push_back(std::move(s));
            continue;
        }
        // Lines before the first section are kept and never read.
        if (kind != TLineKind::Key || Sections.empty()) continue;
        TSection& s = Sections.back();
        if (s.KeyIndex.emplace(UpperCase(name), i).second) s.KeyLines.push_back(i);
    }
    if (!Sections.empty()) Sections.back().End = Lines.size();
}

// Classifies every line again without the indexes, so duplicate keys each get a Key; lines before
// the first header get an empty Section and no Key.
std::vector<TIniLine> TIniFile::ReadLines() const {
    Refresh();
    std::vector<TIniLine> lines;
    lines.reserve(Lines.size());
    std::string section, name;
    bool inSection = false;
    for (size_t i = 0; i < Lines.size(); ++i) {
        TIniLine line;
        line.Number = static_cast<int>(i + 1);
        line.Text = Lines[i];
        const TLineKind kind = ClassifyLine(Lines[i], name);
        if (kind == TLineKind::Section) {
            section = name;
            inSection = true;
            line.IsSection = true;
        } else if (kind == TLineKind::Key && inSection) {
            line.Key = name;
        }
        line.Section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Normalises the name as Reindex does (trimmed, upper-cased). The pointer stays valid only until
// the next Reindex or Parse.
const TIniFile::TSection* TIniFile::FindSection(std::string_view section) const {
    auto it = SectionIndex.find(UpperCase(Trim(section)));
    return it == SectionIndex.end() ? nullptr : &Sections[it->second];
}

// Accepts null so callers can chain FindKey(FindSection(...)).
long TIniFile::FindKey(const TSection* s, std::string_view key) const {
    if (!s) return -1;
    auto it = s->KeyIndex.find(UpperCase(Trim(key)));
    return it == s->KeyIndex.end() ? -1 : static_cast<long>(it->second);
}

// The line must be a key line. The value starts after the first "=": "a = b=c " gives "b=c".
std::string TIniFile::ValueAt(size_t line) const {
    const std::string& l = Lines[line];
    return Trim(std::string_view(l).substr(l.find('=') + 1));
}

// def is returned only when the key is absent; a key with an empty value gives "".
std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    Refresh();
    long line = FindKey(FindSection(section), key);
    return line < 0 ? std::string(def) : ValueAt(static_cast<size_t>(line));
}

bool TIniFile::SectionExists(std::string_view section) const {
    Refresh();
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    Refresh();
    return FindKey(FindSection(section), key) >= 0;
}

// Key names are cut from the line again, so they keep the file's spelling and letter case.
void TIniFile::ReadSection(std::string_view section, TStringList& keys) const {
    Refresh();
    keys.Clear();
    if (const TSection* s = FindSection(section))
        for (size_t line : s->KeyLines) {
            const std::string& l = Lines[line];
            keys.Add(Trim(std::string_view(l).substr(0, l.find('='))));
        }
}

// Lists a name only where SectionIndex points to that very section: [A], [b], [a] gives "A", "b".
void TIniFile::ReadSections(TStringList& sections) const {
    Refresh();
    sections.Clear();
    for (size_t i = 0; i < Sections.size(); ++i) {
        auto it = SectionIndex.find(UpperCase(Sections[i].Name));
        if (it != SectionIndex.end() && it->second == i) sections.Add(Sections[i].Name);
    }
}

void TIniFile::ReadSectionValues(std::string_view section, TStringList& values) const {
    Refresh();
    values.Clear();
    if (const TSection* s = FindSection(section))
        for (size_t line : s->KeyLines) {
            const std::string& l = Lines[line];
            values.Add(Trim(std::string_view(l).substr(0, l.find('='))) + "=" + ValueAt(line));
        }
}

// Runs before Refresh, so a refused write neither reads nor touches the file. A key with "=" would
// be split on reading, and one starting with ";" would read as a comment.
void TIniFile::CheckWrite(std::string_view section, std::string_view key, std::string_view value) const {
    auto fail = [&](const char* why) {
        throw Exception("Cannot write key \"" + std::string(key) + "\" of section \"" + std::string(section) +
                        "\" to file \"" + Name + "\": " + why);
    };
    auto hasBreak = [](std::string_view s) {
        for (char c : s)
            if (IsLineBreak(c)) return true;
        return false;
    };
    if (hasBreak(section)) fail("the section name holds a line break");
    if (hasBreak(key)) fail("the key holds a line break");
    if (hasBreak(value)) fail("the value holds a line break");
    std::string k = Trim(key);
    if (k.empty()) fail("the key is empty");
    if (k.find('=') != std::string::npos) fail("the key holds \"=\"");
    // k is not empty here because fail throws.
    if (k[0] == ';') fail("the key starts with \";\"");
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckWrite(section, key, value);
    Refresh();
    const TSection* s = FindSection(section);
    long line = FindKey(s, key);
    if (line >= 0) {
        std::string& l = Lines[static_cast<size_t>(line)];
        // The key keeps its spelling and place; only the value changes.
        std::string newLine = l.substr(0, l.find('=') + 1) + std::string(value);
        // An unchanged line returns before Save, so the file is not rewritten.
        if (newLine == l) return;
        l = std::move(newLine);
    } else if (s) {
        // The new key goes after the last key line, or right after the header when there are none:
        // with header 3 and keys at 4 and 7, it goes at 8.
        size_t at = s->KeyLines.empty() ? s->Header + 1 : 0;
        for (size_t k : s->KeyLines) at = std::max(at, k + 1);
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), Trim(key) + "=" + std::string(value));
    } else {
        // A blank line separates the new section from a non-blank last line.
        if (!Lines.empty() && !Trim(Lines.back()).empty()) Lines.emplace_back();
        Lines.push_back("[" + Trim(section) + "]");
        Lines.push_back(Trim(key) + "=" + std::string(value));
    }
    // Save rewrites the file and calls Reindex, because line indices have shifted.
    Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteInt64(std::string_view section, std::string_view key, int64_t value) {
    WriteString(section, key, IntToStr(value));
}

// out is left untouched when false is returned; "2" and "" are no spelling.
bool TryBoolSpelling(std::string_view s, bool& out) {
    static constexpr const char* kTrue[] = {"1", "-1", "true", "yes", "on"};
    static constexpr const char* kFalse[] = {"0", "false", "no", "off"};
    const std::string t = Trim(s);
    for (const char* word : kTrue)
        if (SameText(t, word)) return out = true, true;
    for (const char* word : kFalse)
        if (SameText(t, word)) return out = false, true;
    return false;
}

// A value already spelled with the same meaning ("yes", "-1") is kept, so the file's bytes do not
// change.
void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value, const char* trueText) {
    bool current = false;
    if (ValueExists(section, key) && TryBoolSpelling(ReadString(section, key, ""), current) &&
        current == value)
        return;
    WriteString(section, key, value ? trueText : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToStr(value));
}

// Passing "" as the default sends a missing key and a non-numeric value alike to StrToIntDef's
// fallback.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

int64_t TIniFile::ReadInt64(std::string_view section, std::string_view key, int64_t def) const {
    return StrToInt64Def(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const std::string text = ReadString(section, key, "");
    // A blank value counts as missing and gives def.
    if (Trim(text).empty()) return def;
    bool value = false;
    if (!TryBoolSpelling(text, value))
        throw EConvertError("\"" + text + "\" is not a Boolean value (key \"" + std::string(key) +
                            "\" of section \"" + std::string(section) + "\" in the file " + Name +
                            "): write 1 or 0 (true or false, yes or no, on or off).");
    return value;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    return StrToFloatDef(ReadString(section, key, ""), def);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Refresh();
    const TSection* s = FindSection(section);
    // FindKey returns -1 for a null section, so s is not null past this line.
    if (FindKey(s, key) < 0) return;
    const std::string wanted = UpperCase(Trim(key));
    std::string name;
    // Walks backward from End - 1 to Header + 1, so each erase shifts only lines already visited;
    // for header 2 and End 6 the order is 5, 4, 3. Only the first section of that name is
    // searched.
    for (size_t i = s->End; i-- > s->Header + 1;)
        if (ClassifyLine(Lines[i], name) == TLineKind::Key && UpperCase(name) == wanted)
            Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(i));
    Save();
}

void TIniFile::EraseSection(std::string_view section) {
    Refresh();
    if (!FindSection(section)) return;
    const std::string wanted = UpperCase(Trim(section));
    // Walks sections from last to first, so erasing a later range leaves the Header and End of
    // earlier sections valid.
    for (size_t k = Sections.size(); k-- > 0;) {
        const TSection& s = Sections[k];
        if (UpperCase(s.Name) == wanted)
            Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(s.Header),
                        Lines.begin() + static_cast<std::ptrdiff_t>(s.End));
    }
    Save();
}

// Every line, the last one included, ends with CR LF; n reserves those two bytes per line.
void TIniFile::Save() {
    std::string out = Bom ? "\xEF\xBB\xBF" : "";
    size_t n = out.size();
    for (const auto& l : Lines) n += l.size() + 2;
    out.reserve(n);
    for (const auto& l : Lines) {
        out += l;
        out += "\r\n";
    }
    // A UTF-16 file stays UTF-16.
    if (Utf16 == 1) out = "\xFF\xFE" + Utf8ToUtf16LE(out);
    if (Utf16 == 2) out = "\xFE\xFF" + Utf8ToUtf16BE(out);
    // Opened with O_TRUNC, so the file is rewritten in place and keeps its inode and mode;
    // CreateMode applies only when the file is created.
    TFileDescriptor fd(
        ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(CreateMode)));
    if (fd.Get() < 0) {
        int err = errno;
        // Clearing Loaded makes the next Refresh read the file again, whatever the stamp says.
        Loaded = false;  // the lines in memory no longer match the file
        RaiseFileError("write", Name, err);
    }
    size_t done = 0;
    while (done < out.size()) {
        ssize_t w = ::write(fd.Get(), out.data() + done, out.size() - done);
        if (w < 0) {
            // A write interrupted by a signal is retried; partial writes advance done until every
            // byte is out.
            if (errno == EINTR) continue;
            int err = errno;
            Loaded = false;
            RaiseFileError("write", Name, err);
        }
        done += static_cast<size_t>(w);
    }
    struct stat st {};
    // The stamp is taken from the open descriptor before close, so it describes the bytes just
    // written.
    bool haveStamp = ::fstat(fd.Get(), &st) == 0;
    // close can report delayed write errors, so its result is checked like a write.
    if (fd.Close() != 0) {
        int err = errno;
        Loaded = false;
        RaiseFileError("write", Name, err);
    }
    // Raw holds the encoded bytes as written, so a later racy Refresh that reads the same bytes
    // skips Parse.
    Raw = std::move(out);
    Reindex();
    if (haveStamp) {
        Stamp = TStamp{true, st.st_dev, st.st_ino, st.st_size, ToNs(st.st_mtim), ToNs(st.st_ctim)};
        // Since the write just happened, the next Refresh is racy and compares content, which here
        // matches Raw.
        StampTakenNs = NowNs();
    } else {
        // Without a stamp the next Refresh reads the file again.
        Loaded = false;
    }
}

}  // namespace quorlix
