/*
 * Builds a dialog's body as a vertical column of titles, messages and buttons, each tagged with a
 * role property. applyTheme uses these roles to set fonts and colours, and it runs after each add
 * and when the UI context or the parent changes. showGameDialog wraps the content in a
 * CustomDialogShell and opens it on the DialogLayer found from the given widget, returning the
 * layer's task.
 */
#include "ui/screens/game/game_dialog_content.h"

#include <QVBoxLayout>
#include <algorithm>

#include "ui/kit/custom_dialog.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr const char* kRoleProperty = "gameDialogRole";
constexpr const char* kAccentProperty = "gameDialogAccent";
// These roles mark the rows built here. Widgets added through addWidget have no role, so toInt
// gives 0 and applyTheme leaves them alone.
constexpr int kTitleRole = 1;
constexpr int kMessageRole = 2;
constexpr int kButtonRole = 3;

}  // namespace

GameDialogContent::GameDialogContent(QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)) {
  _column->setContentsMargins(0, 0, 0, 0);
  // Hidden rows take no gap, so rows that come and go keep the 15 px rhythm.
  _column->setSpacing(15);
}

// The key becomes the object name, so callers and tests can find the row. applyTheme is run at
// once so the new row gets the theme's font and colour.
TextBlock* GameDialogContent::addTitle(const QString& key, const QString& text) {
  auto* title = new TextBlock(text, this);
  title->setObjectName(key);
  title->setProperty(kRoleProperty, kTitleRole);
  title->setAlignment(Qt::AlignCenter);
  _column->addWidget(title);
  applyTheme();
  return title;
}

TextBlock* GameDialogContent::addMessage(const QString& key, const QString& text) {
  auto* message = new TextBlock(text, this);
  message->setObjectName(key);
  message->setProperty(kRoleProperty, kMessageRole);
  message->setAlignment(Qt::AlignCenter);
  _column->addWidget(message);
  applyTheme();
  return message;
}

// Buttons have a fixed height of 60 and a font size of 16. An accent given here is stored as a
// property and takes the place of the primary text colour in applyTheme.
RoundedButton* GameDialogContent::addButton(const QString& key, const QString& label,
                                            std::function<void()> onPressed,
                                            std::optional<QColor> accent) {
  RoundedButtonOptions options;
  options.height = 60;
  options.fontSize = 16;
  options.iconGap = 10;
  options.showLabel = true;
  options.padVertically = true;
  options.fixedHeight = true;
  auto* button = new RoundedButton(label, std::move(onPressed), options, this);
  button->setObjectName(key);
  button->setProperty(kRoleProperty, kButtonRole);
  if (accent) button->setProperty(kAccentProperty, *accent);
  _column->addWidget(button);
  applyTheme();
  return button;
}

// No role is set and applyTheme is not called, so the widget keeps its own styling.
void GameDialogContent::addWidget(QWidget* widget) {
  widget->setParent(this);
  _column->addWidget(widget);
}

QSize GameDialogContent::sizeHint() const {
  // The shell's panel adds 16 on each side.
  const int widest = int(dialogMaxWidthFor(this)) - 32;
  const QSize natural = QWidget::sizeHint();
  return {std::max(natural.width(), widest), natural.height()};
}

bool GameDialogContent::event(QEvent* event) {
  // The theme is looked up from the widget's ancestry, so it is applied again when the context
  // announces a change or the widget is reparented.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    applyTheme();
  }
  return QWidget::event(event);
}

void GameDialogContent::applyTheme() {
  const UiContext* ui = UiContext::of(this);
  const AppTheme& theme = ui->theme();
  for (TextBlock* text : findChildren<TextBlock*>()) {
    const int role = text->property(kRoleProperty).toInt();
    if (role == kTitleRole) {
      text->setTextFont(ui->font(22));
      text->setColor(primaryTextColor(theme));
    } else if (role == kMessageRole) {
      text->setTextFont(ui->font(14));
      text->setColor(secondaryTextColor(theme));
    }
  }
  for (RoundedButton* button : findChildren<RoundedButton*>()) {
    if (button->property(kRoleProperty).toInt() != kButtonRole) continue;
    RoundedButtonOptions options = button->options();
    const QVariant accent = button->property(kAccentProperty);
    options.color = accent.isValid() ? accent.value<QColor>() : primaryTextColor(theme);
    // setOptions is called only when the options actually differ, so repeated theme passes leave
    // buttons untouched.
    if (!(options == button->options())) button->setOptions(options);
  }
}

QCoro::Task<std::optional<QVariant>> showGameDialog(QWidget* context,
                                                    std::unique_ptr<GameDialogContent> content,
                                                    bool barrierDismissible, QWidget* focus,
                                                    DialogTransition transition) {
  DialogLayer* layer = DialogLayer::of(context);
  auto shell = std::make_unique<CustomDialogShell>(std::move(content), layer, false);
  // The focus widget becomes the shell's focus proxy. barrierDismissible and the transition are
  // passed to the layer unchanged.
  if (focus) shell->setFocusProxy(focus);
  return layer->open(std::move(shell), barrierDismissible, transition);
}

}  // namespace zorvathan
