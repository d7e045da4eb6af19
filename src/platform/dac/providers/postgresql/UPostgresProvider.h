#pragma once
// The "PostgreSQL" provider (also serving "Redshift") over libpq, loaded at run time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dac/UUniProvider.h"

namespace quorlix {
// name: the provider name the provider reports ("PostgreSQL" or "Redshift"); sessionSql: the
// statements every connection runs at its start (kPostgresSessionSql, kRedshiftSessionSql of
// USessionSettings.h), a constant.
std::unique_ptr<IProvider> CreatePostgresProvider(const std::string& name,
                                                  std::span<const std::string_view> sessionSql);

// The table name the server prints in a COPY's error context for a COPY target as a statement
// writes it: the last part of a dotted name, unquoted ("s"."My""T" -> My"T) or, unquoted in the
// statement, folded to lower case (Sch.Tab -> tab). A column list after the name is ignored.
std::string PgCopyRelationName(const std::string& target);

// The 1-based input line that a failed COPY's CONTEXT names, 0 when it names none. The server's
// message language changes the words ("line", "Zeile", "ligne", "строка", "行") and their order
// ("%s 복사, %llu번째 줄", "%sのCOPY、行 %llu"), but every form names the table first and the line
// next: the line is the first number after the table's name in the context's last line, the one
// the COPY itself adds.
int64_t PgCopyContextLine(const std::string& context, const std::string& relation);
}  // namespace quorlix
