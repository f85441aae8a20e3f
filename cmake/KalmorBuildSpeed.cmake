# What makes a fresh build fast enough for a two-core machine: most of it is the compiler reading
# Qt's headers again for every file, and linking.
#
# - Precompiled headers: the Qt (and standard) headers the files of a group include most, read
#   once per group. One set for core (QtCore and QtSql only), one made by the ui library and
#   reused by every window library and the benchmarks (same flags), one made by the test support
#   and reused by every suite. Only system headers go in: a change to one of our headers never
#   rebuilds a precompiled header.
# - Unity builds of the libraries: a folder's sources compiled eight to a unit. Most of a unit's
#   time is loading the precompiled headers (150-280 MB each) and Qt's templates again; eight
#   files to a unit cut the libraries' build to about a quarter of its processor time. A source
#   whose file-local names (anonymous namespace, static) clash with another's of its folder is
#   compiled apart: KALMOR_UNITY_APART below. A new clash of the same signature shows as a
#   compile error in the unit; list the file there (or rename). One with other parameters would
#   silently overload instead, so file-local helpers are not given a name another file of the
#   folder uses for one. -DKALMOR_UNITY_BUILD=OFF builds one file at a time.
# - LLVM's linker (Debian `lld`) when it is there: links several times faster than the default.
# - With ccache as compiler launcher it is told to accept precompiled headers (the sloppiness its
#   manual asks for), so cached objects stay cached.

set(KALMOR_CORE_PCH
  <QByteArray> <QDate> <QDateTime> <QDebug> <QHash> <QList> <QMap> <QSet> <QSqlDatabase> <QSqlError>
  <QSqlQuery> <QSqlRecord> <QString> <QStringList> <QVariant> <QVector>
  <algorithm> <cmath> <functional> <memory> <optional>)
set(KALMOR_UI_PCH ${KALMOR_CORE_PCH}
  <QAbstractTableModel> <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QDialog> <QHBoxLayout>
  <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPainter> <QPointer> <QPushButton> <QVBoxLayout>
  <QWidget>)
set(KALMOR_TEST_PCH ${KALMOR_UI_PCH} <QtTest>)

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KALMOR_HAVE_LLD)
if(KALMOR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "SLOPPINESS")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

option(KALMOR_UNITY_BUILD "Compile the libraries' sources several to a unit" ON)
set(KALMOR_UNITY_APART
  core/masters/MasterRecords.cpp core/exchange/ExchangeGoods.cpp core/exchange/ExchangePartners.cpp
  ui/DocSettlementGrid.cpp ui/DocSubjectGrid.cpp inventory/StockLists.cpp)

# kalmor_unity_build(<target> <folder>): the library of src/<folder> in units, unless turned off.
function(kalmor_unity_build target folder)
  if(NOT KALMOR_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(apart ${KALMOR_UNITY_APART})
    get_filename_component(dir ${apart} DIRECTORY)
    if(dir STREQUAL folder)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/src/${apart} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
