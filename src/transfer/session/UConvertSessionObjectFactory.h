#pragma once
// TConvertSessionObjectFactory: the session kinds (extension, convert type, file-dialog settings)
// and the option models chosen by convert type. The product's factory (TQuorlixSessionObjectFactory)
// registers the kinds and creates the item-level models by type name. Every creator raises an
// Exception whose text names the factory method and the value it did not know; none returns nothing.
//
// Registering the kinds runs virtual operations, so the class that implements them calls Init from
// its own constructor (TQuorlixSessionObjectFactory does).
#include <map>
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/session/USessionObjectFactory.h"
#include "transfer/session/UTaskSession.h"

namespace quorlix {

class TConvertTypeOptions;
class TConvertSession;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetContainOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    ~TConvertSessionObjectFactory() override;

    // extension with its dot = convert type, in registration order.
    TStringList ConvertTypeExts;
    // convert type -> its file settings.
    std::map<std::string, TSessionFileSetting> SessionFileSettings;

    // Registers the kinds (InitConvertTypeExts, InitSessionFileSettings); once.
    void Init();

    // From the last "." of the file name on, compared with letter case.
    bool IsSessionFileExt(const std::string& fileName) override;
    std::unique_ptr<TTaskSession> OpenSession(const std::string& fileName) override;
    // A TConvertSessionExecutor; the file name is not used.
    std::unique_ptr<TSessionExecutor> NewSessionExecutor(const std::string& fileName) override;
    // A TLogConvertOutputer writing to logFile; the session file is not used.
    std::unique_ptr<TOutputer> NewOutputer(const std::string& sessionFile,
                                           const std::string& logFile) override;

    // Empty for an extension that is not registered.
    std::string GetConvertTypeByExt(const std::string& ext);
    // Three empty texts for a type that is not registered.
    TSessionFileSetting GetSessionFileSetting(const std::string& convertType);
    // A new session of the type with its kind's file settings.
    std::unique_ptr<TConvertSession> NewConvertSession(const TConvertTypeOptions& convertTypeOptions);
    // OpenSession with the session's own type.
    std::unique_ptr<TConvertSession> OpenConvertSession(const std::string& fileName);
    // The file source types ("Txt", "Csv", ...); none of them is a source of this product.
    bool IsFileSourceType(const std::string& sourceType);

    // The set models of a session, by the kind of its convert type (one to one, several to one,
    // several to several); convertTypeOptions is the session's and must outlive the models.
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(TConvertTypeOptions& convertTypeOptions);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(TConvertTypeOptions& convertTypeOptions);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(TConvertTypeOptions& convertTypeOptions);

    virtual void InitConvertTypeExts() = 0;
    virtual void InitSessionFileSettings() = 0;
    virtual std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) = 0;
    virtual std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
        const TConvertTypeOptions& convertTypeOptions) = 0;
    virtual std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType) = 0;
    virtual std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& destType) = 0;
    virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceType) = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destType) = 0;

protected:
    TConvertSessionObjectFactory();

private:
    bool Initialized = false;
};

}  // namespace quorlix
