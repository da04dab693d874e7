/*
 * Builds the library's modal dialogs as coroutine tasks. Each one fills a DialogContent column
 * with a title, body widgets and buttons, hands it to showCustomGeneralDialog, and awaits the
 * QVariant the dialog closes with. Buttons close the dialog through DialogLayer::close with a
 * value computed at press time, and an empty optional stands for cancel or dismissal. The awaiting
 * function then converts that variant to its own result type and turns anything unexpected into no
 * result. showRenameSavedGameDialog only fills NameDialogTexts from the localizations and forwards
 * to showNameDialog.
 */
#include "ui/kit/saved_game_dialogs.h"

#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "l10n/app_localizations.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/text_field.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The content of a library dialog: as wide as a dialog may be, so that its buttons and the name
// field get a comfortable width.
class DialogContent : public QWidget {
 public:
  QSize sizeHint() const override {
    // The shell's panel adds 16 on each side.
    const int widest = int(dialogMaxWidthFor(this)) - 32;
    const QSize natural = QWidget::sizeHint();
    // Never narrower than the content needs: if dialogMaxWidthFor gives 432 the hint is 400 wide,
    // while content wanting 450 keeps 450; the height stays natural.
    return {std::max(natural.width(), widest), natural.height()};
  }
};

TextBlock* dialogTitle(const UiContext& ui, const QString& text) {
  auto* title = new TextBlock(text);
  title->setObjectName(QStringLiteral("dialog-title"));
  title->setTextFont(ui.font(22));
  title->setColor(primaryTextColor(ui.theme()));
  title->setAlignment(Qt::AlignCenter);
  return title;
}

// A dialog button that closes its dialog with `value`.
RoundedButton* dialogButton(const UiContext& ui, const QString& label, const QString& key,
                            std::function<std::optional<QVariant>()> value) {
  RoundedButtonOptions options;
  options.height = 60;
  options.fontSize = 16;
  options.fixedHeight = true;
  options.color = primaryTextColor(ui.theme());
  auto* button = new RoundedButton(label, {}, options);
  button->setObjectName(key);
  // The value is computed at the press rather than at build time, so the name dialog's confirm
  // button returns the field's text as it is then; the button captures itself to find its dialog.
  button->setOnPressed([button, value = std::move(value)] { DialogLayer::close(button, value()); });
  return button;
}

// The one-line name field of the dialogs.
QLineEdit* nameField(const UiContext& ui, const QString& text) {
  auto* field = new QLineEdit(text);
  field->setObjectName(QStringLiteral("saved-game-name-field"));
  field->setPlaceholderText(ui.localizations().savedGameNamePlaceholder());
  styleTextField(*field, ui, 16);
  return field;
}

}  // namespace

QCoro::Task<std::optional<QString>> showNameDialog(QWidget* context, NameDialogTexts texts,
                                                   QString initial) {
  // The result of UiContext::of is dereferenced unchecked, so context must lie under a UiContext.
  const UiContext& ui = *UiContext::of(context);
  auto content = std::make_unique<DialogContent>();
  content->setObjectName(QStringLiteral("name-dialog"));
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(15);
  column->addWidget(dialogTitle(ui, texts.title));
  QLineEdit* field = nameField(ui, initial);
  // The key and placeholder from texts replace the defaults that nameField set.
  field->setObjectName(texts.fieldKey);
  field->setPlaceholderText(texts.placeholder);
  // Selecting the initial text lets the first keystroke replace it.
  field->selectAll();
  column->addWidget(field);
  // Wrapping the text in an optional makes even an empty string count as a result rather than a
  // cancel.
  auto fieldText = [field] { return std::optional<QVariant>(field->text()); };
  column->addWidget(dialogButton(ui, texts.confirm, texts.confirmKey, fieldText));
  column->addWidget(dialogButton(ui, texts.cancel, texts.cancelKey,
                                 [] { return std::optional<QVariant>(); }));
  // Enter closes the dialog with the same value the confirm button would give.
  QObject::connect(field, &QLineEdit::returnPressed, field,
                   [field] { DialogLayer::close(field, QVariant(field->text())); });
  // The field takes the keyboard once the dialog is on screen.
  QTimer::singleShot(0, field, [field = QPointer<QLineEdit>(field)] {
    // The QPointer covers the field being gone by the time the zero-delay timer fires.
    if (field) field->setFocus(Qt::OtherFocusReason);
  });
  // The field goes with the dialog's content once the dialog has closed.
  QCoro::Task<std::optional<QVariant>> showing =
      showCustomGeneralDialog(context, std::move(content));
  const std::optional<QVariant> value = co_await std::move(showing);
  // A cancelled or dismissed dialog gives no value, and a value that does not convert to a string
  // is treated the same way.
  if (!value || !value->canConvert<QString>()) co_return std::nullopt;
  co_return value->toString();
}

QCoro::Task<std::optional<QString>> showRenameSavedGameDialog(QWidget* context, QString initial) {
  const AppLocalizations& texts = UiContext::of(context)->localizations();
  // The keys keep their defaults, so the field and buttons are named saved-game-name-field,
  // rename-ok and rename-cancel.
  QCoro::Task<std::optional<QString>> asking = showNameDialog(
      context,
      NameDialogTexts{texts.renameSavedGameTitle(), texts.savedGameNamePlaceholder(), texts.ok(),
                      texts.cancel()},
      std::move(initial));
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<bool>> showImportPreviewDialog(QWidget* context, QString previewLine) {
  const UiContext& ui = *UiContext::of(context);
  const AppLocalizations& texts = ui.localizations();
  auto content = std::make_unique<DialogContent>();
  content->setObjectName(QStringLiteral("import-preview-dialog"));
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(15);
  column->addWidget(dialogTitle(ui, texts.importGameTitle()));
  auto* preview = new TextBlock(previewLine);
  preview->setObjectName(QStringLiteral("import-preview-line"));
  preview->setTextFont(ui.font(14));
  preview->setColor(secondaryTextColor(ui.theme()));
  preview->setAlignment(Qt::AlignCenter);
  column->addWidget(preview);
  // Open closes with true, Save with false and Cancel with no value, matching the three outcomes
  // of the optional<bool> result.
  column->addWidget(dialogButton(ui, texts.importGameOpen(), QStringLiteral("import-open"),
                                 [] { return std::optional<QVariant>(true); }));
  column->addWidget(dialogButton(ui, texts.importGameSave(), QStringLiteral("import-save"),
                                 [] { return std::optional<QVariant>(false); }));
  column->addWidget(dialogButton(ui, texts.cancel(), QStringLiteral("import-cancel"),
                                 [] { return std::optional<QVariant>(); }));
  const std::optional<QVariant> value =
      co_await showCustomGeneralDialog(context, std::move(content));
  // Checking the exact type id, not convertibility, keeps any non-bool value from being read as
  // true or false.
  if (!value || value->typeId() != QMetaType::Bool) co_return std::nullopt;
  co_return value->toBool();
}

}  // namespace zorvathan
