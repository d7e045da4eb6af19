#pragma once
// TDocumentMapper: where a MongoDB document becomes a row. It carries out the document-to-field
// mapping that the header comment of UMongoProvider.h describes: the columns are discovered from
// the first documents of a result, in the order their names are first seen, and every document is
// then mapped onto those columns, values that fit no column counted by field (UnmappedFields) and
// what corrupt BSON keeps from being read named as the row's fault (RowFault).
//
// Used by the provider's cursors (one mapper per result) and by MapMongoDocuments; one thread at a
// time. libbson's types are not named here (its headers stay in the provider's .cpp files): a
// document is the client's bson_t, declared only, and the walk over its members is in the .cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UUniProvider.h"

struct _bson_t;  // libbson's bson_t

namespace quorlix {

class TDocumentMapper {
public:
    // complexAsString: an embedded document is one field of its JSON text ("ComplexAsString");
    // documentField: the name of a last field holding each whole document, empty for none
    // ("DocumentField").
    TDocumentMapper(bool complexAsString, std::string documentField);
    ~TDocumentMapper();
    TDocumentMapper(const TDocumentMapper&) = delete;
    TDocumentMapper& operator=(const TDocumentMapper&) = delete;

    // Fields that are columns whatever the first documents hold (the fields a find's projection
    // names), in this order and before the fields discovered; before Discover. A field given here
    // that the first documents hold as an embedded document gives the columns of its members in
    // its place; one below a field those documents hold as a plain value (an array, say) gives no
    // column: that field holds it.
    void DeclareFields(const std::vector<std::string>& names);
    // Learns the fields of one document of the first block; before Freeze.
    void Discover(const _bson_t* doc);
    // Ends discovery: the column descriptions are final.
    void Freeze();
    const std::vector<TColumnDesc>& Columns() const;

    // Maps the next document into row (resized to the columns, its values reused); what of the
    // document could not be read (corrupt BSON) becomes the row's fault, its values holding the
    // rest. The JSON texts are written into the values themselves: a large one is held once.
    void MapRow(const _bson_t* doc, TRow& row);
    // The fault of row `row` (0-based, in mapping order); empty for a row read whole.
    std::string_view RowFault(int64_t row) const;
    // The fields of the rows mapped so far that no column holds (see TUnmappedFields); not nulls,
    // and not the members of an embedded document that a column holds as its JSON text.
    const TUnmappedFields& UnmappedFields() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> Impl;
};

}  // namespace quorlix
