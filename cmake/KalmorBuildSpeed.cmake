# What makes a fresh build fast enough for a two-core machine: most of it is the compiler reading
# Qt's headers again for every file, and linking.
#
# - Precompiled headers: the Qt (and standard) headers the files of a group include most, read
#   once per group. One set for core (QtCore and QtSql only), one made by the ui library and
#   reused by every window library and the benchmarks (same flags), one made by the test support
#   and reused by every suite. Only system headers go in: a change to one of our headers never
#   rebuilds a precompiled header.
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
