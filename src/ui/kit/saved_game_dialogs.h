#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

class QWidget;

namespace zorvathan {

// The texts and keys of a dialog that asks for a name.
struct NameDialogTexts {
  QString title;
  QString placeholder;
  QString confirm;
  QString cancel;
  QString fieldKey = QStringLiteral("saved-game-name-field");
  QString confirmKey = QStringLiteral("rename-ok");
  QString cancelKey = QStringLiteral("rename-cancel");
};

// A title, a one-line field pre-filled with `initial` and focused, a confirming and a cancelling
// button. Gives the text as typed (the confirming button or Enter), or none when cancelled or
// dismissed.
QCoro::Task<std::optional<QString>> showNameDialog(QWidget* context, NameDialogTexts texts,
                                                   QString initial);

// Asks for a new name of a library game, the field pre-filled with `initial`. Gives the text as
// typed (OK or Enter), or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> showRenameSavedGameDialog(QWidget* context, QString initial);

// Offers what to do with a game read from the clipboard, described by `previewLine`: true to
// save and open it, false to save it only, none to leave it.
QCoro::Task<std::optional<bool>> showImportPreviewDialog(QWidget* context, QString previewLine);

}  // namespace zorvathan
