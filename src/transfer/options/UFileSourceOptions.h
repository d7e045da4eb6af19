#pragma once
// TFileSourceOptions: the source side of an item read from a file on disk, or from a file fetched
// by URL before it is read. It keeps the local file, the URL with its proxy, the encoding, whether
// the whole file is read as one value (TWholeFileAsOneColumnReader), and the custom columns. A
// concrete file kind (TJsonSourceOptions) creates the format's reader.
//
// Session keys after those of TSourceOptions: the table kFileSourceKeys, the proxy's among them.
//
// Downloads: the URL download itself lives elsewhere and is handed in with SetDownloadFunction; its
// contract is to raise on every failure (an HTTP error status, a transport error, a broken
// transfer) and to replace the local file only with a complete body. A download writes only into the
// configuration folder (never over the program's own files there: settings, saved logons, lists,
// logs, saved sessions, trusted SSH keys) or to a file whose extension is the source's kind
// (SourceFileExt), so a session file cannot make it write over any other file. The program's
// download is TFileDownloader (UFileDownloader.h, set by RegisterUrlDownload).
#include <functional>
#include <memory>
#include <string>

#include "transfer/file/UCustomColumn.h"
#include "transfer/file/UHttpProxySettings.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

class TFileReader;
class TWholeFileAsOneColumnReader;

// Fetches url into fileName through proxy (see the contract above).
using TSourceFileDownloadFunction =
    std::function<void(const std::string& url, const std::string& fileName, const THttpProxySettings& proxy)>;

class TFileSourceOptions : public TKeyedModel<TFileSourceOptions, TSourceOptions> {
public:
    TFileSourceOptions();
    ~TFileSourceOptions() override;

    // One extra column describing the file ("Url", "FileName" or "FileNameWithoutExt"); not stored.
    bool AddFileNameColumn = false;
    bool FileNameColumnWithoutExt = false;
    bool WholeContentAsOneColumn = false;
    std::string SourceUrl;
    THttpProxySettings ProxySettings;
    std::string SourceFile;
    std::string SourceEncoding;
    TCustomColumnList CustomColumns;

    TWholeFileAsOneColumnReader* WholeFileReader() const { return OwnedWholeFileReader.get(); }

    void AfterConstruction() override;

    virtual std::string GetSourceFile() const { return SourceFile; }
    // The file and the item and table names (the file name without folder and extension); never
    // downloads.
    virtual void SetSourceFileName(const std::string& name);
    virtual std::string GetSourceEncoding() { return SourceEncoding; }
    virtual void SetSourceEncoding(const std::string& name) { SourceEncoding = name; }
    // The extension of the source's kind (".json"); empty for none.
    virtual std::string SourceFileExt() const { return std::string(); }

    bool IsCustomColumn(const std::string& name) const { return CustomColumnsContain(name, CustomColumns); }
    // Fetches SourceUrl into SourceFile; raises "Download exception: " + the reason.
    void DownloadSourceFile();
    // Gives reader its file column (none unless AddFileNameColumn).
    void AddFileColumns(TFileReader& reader);

    std::string GetItemName() override { return SourceUrl.empty() ? SourceFile : SourceUrl; }
    std::string GetItemShortName() override;
    void SetItemName(const std::string& name) override;
    void SetItemProperty(const std::string& key, const std::string& value) override;
    std::string GetItemProperty(const std::string& key) override;
    void ConfigDataReader() override;
    TDataReader* DataReader() override;
    TDataReader* GetOriginDataReader() override;
    void UpdateColumnsBySelectedNames() override;
    void FillTableStructWithAllColumns() override;
    static std::span<const TSessionKey<TFileSourceOptions>> SessionKeys();

    // The download in use (none until the program sets one; a download is then refused).
    static void SetDownloadFunction(TSourceFileDownloadFunction function);
    static bool HasDownloadFunction();

protected:
    // The reader the format created, as a file reader (an invalid-cast Exception otherwise).
    TFileReader& FileReader();

private:
    // Raises when fileName is neither in the configuration folder nor of the source's kind.
    void CheckDownloadTarget(const std::string& fileName) const;
    std::unique_ptr<TWholeFileAsOneColumnReader> OwnedWholeFileReader;
};

}  // namespace quorlix
