# Third-party libraries. Client libraries of the database kinds that a user may lack (PostgreSQL,
# MariaDB, Firebird, ODBC, Oracle, DB2) are only compiled against here: their providers load them
# at run time when a connection of that kind connects.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# 3.35: ALTER TABLE ... DROP COLUMN (the edit-table dialog drops columns with it).
pkg_check_modules(QX_SQLITE REQUIRED IMPORTED_TARGET sqlite3>=3.35)
pkg_check_modules(QX_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(QX_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(QX_SSH REQUIRED IMPORTED_TARGET libssh)
pkg_check_modules(QX_MONGOC REQUIRED IMPORTED_TARGET libmongoc-1.0)
pkg_check_modules(QX_BSON REQUIRED IMPORTED_TARGET libbson-1.0)
pkg_check_modules(QX_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(QX_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(QX_LIBZIP REQUIRED IMPORTED_TARGET libzip)
# JSON source files: parsed record by record (validating, number texts kept as written).
pkg_check_modules(QX_SIMDJSON REQUIRED IMPORTED_TARGET simdjson)
pkg_check_modules(QX_LIBPQ REQUIRED libpq)
pkg_check_modules(QX_MARIADB REQUIRED libmariadb)
pkg_check_modules(QX_ODBC REQUIRED odbc)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_path(QX_IBASE_INCLUDE ibase.h PATH_SUFFIXES firebird REQUIRED)

# What every layer may use (linked PUBLIC by qx_platform).
add_library(qx_deps_platform INTERFACE)
target_link_libraries(qx_deps_platform INTERFACE
  PkgConfig::QX_PCRE2 PkgConfig::QX_CURL PkgConfig::QX_PUGIXML PkgConfig::QX_XLSXWRITER PkgConfig::QX_SIMDJSON
  OpenSSL::Crypto OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads ${CMAKE_DL_LIBS})

# The zip archive library through which the workbook layer (platform/sheet) changes existing
# workbooks; only that layer sees its header.
add_library(qx_deps_files INTERFACE)
target_link_libraries(qx_deps_files INTERFACE PkgConfig::QX_LIBZIP)

# The database clients and the SSH library: linked PRIVATE by qx_platform, so only the providers and
# the SSH connection see their headers. A test or benchmark that talks to a client itself links
# qx_deps_clients on its own.
add_library(qx_deps_clients INTERFACE)
target_include_directories(qx_deps_clients SYSTEM INTERFACE
  ${QX_LIBPQ_INCLUDE_DIRS} ${QX_MARIADB_INCLUDE_DIRS} ${QX_ODBC_INCLUDE_DIRS} ${QX_IBASE_INCLUDE})
target_link_libraries(qx_deps_clients INTERFACE
  PkgConfig::QX_SQLITE PkgConfig::QX_SSH PkgConfig::QX_MONGOC PkgConfig::QX_BSON)

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
find_library(QX_QSCINTILLA_LIB NAMES qscintilla2_qt6 REQUIRED)
find_path(QX_QSCINTILLA_INCLUDE Qsci/qsciscintilla.h PATH_SUFFIXES x86_64-linux-gnu/qt6 qt6 REQUIRED)
add_library(qx_deps_gui INTERFACE)
target_include_directories(qx_deps_gui SYSTEM INTERFACE ${QX_QSCINTILLA_INCLUDE})
target_link_libraries(qx_deps_gui INTERFACE Qt6::Widgets ${QX_QSCINTILLA_LIB})

if(QX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # Window tests drive the controls with QTest.
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()
if(QX_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
