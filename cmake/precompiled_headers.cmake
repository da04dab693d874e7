# Precompiled headers for the Qt targets: most of a translation unit's compile time here is
# spent parsing Qt, QCoro, nlohmann-json and the standard library, the same in every file.
# Only third-party and standard headers go in; the project's own change too often.
set(ZORVATHAN_PCH_CORE
  <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <string_view>
  <vector>
  <QByteArray> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer>
  <QVariant>
  <QCoro/QCoroTask>
  <nlohmann/json.hpp>)
set(ZORVATHAN_PCH_GUI ${ZORVATHAN_PCH_CORE} <QColor> <QFont> <QImage> <QPainter> <QPixmap>)
set(ZORVATHAN_PCH_WIDGETS ${ZORVATHAN_PCH_GUI} <QLabel> <QVBoxLayout> <QWidget>)

target_precompile_headers(zorvathan_core PRIVATE ${ZORVATHAN_PCH_CORE})
target_precompile_headers(zorvathan_board PRIVATE ${ZORVATHAN_PCH_GUI})
target_precompile_headers(zorvathan_ui PRIVATE ${ZORVATHAN_PCH_WIDGETS})

# The test binaries reuse the header their test main was built with (tests/support).
set(ZORVATHAN_PCH_TESTS_CORE ${ZORVATHAN_PCH_CORE} <gtest/gtest.h>)
set(ZORVATHAN_PCH_TESTS_GUI ${ZORVATHAN_PCH_GUI} <gtest/gtest.h>)
set(ZORVATHAN_PCH_TESTS_WIDGETS ${ZORVATHAN_PCH_WIDGETS} <gtest/gtest.h>)
