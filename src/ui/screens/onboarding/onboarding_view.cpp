#include "ui/screens/onboarding/onboarding_view.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/ui_signature.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

OnboardingView::OnboardingView(QWidget* parent)
    : QWidget(parent), _backdrop(new BackgroundGlows(true, this)) {
  setObjectName(QStringLiteral("onboardingView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _rebuild();
}

void OnboardingView::finish() {
  AppModel* model = appModelOf(this);
  if (!model) return;
  if (model->preferences().hasSeenOnboarding()) {
    if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    return;
  }
  // The first completion: the news of this version are part of what was just seen.
  [[maybe_unused]] QCoro::Task<> whatsNew = model->setLastSeenWhatsNewVersion();
  [[maybe_unused]] QCoro::Task<> seen = model->setHasSeenOnboarding();
}

bool OnboardingView::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() && !_rebuildScheduled &&
      uiSignature(this) != _builtSignature) {
    _rebuildScheduled = true;
    runAfterFrame(this, [this] {
      _rebuildScheduled = false;
      _rebuild();
    });
  }
  return QWidget::event(event);
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _backdrop->setGeometry(rect());
  _backdrop->lower();
}

void OnboardingView::_rebuild() {
  _builtSignature = uiSignature(this);
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  if (_content) {
    _content->hide();
    _content->deleteLater();
  }
  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(24, 12, 24, 24);
  column->setSpacing(0);
  ScreenHeaderOptions header;
  header.wideLayout = true;
  header.balanceSides = true;
  QPointer<OnboardingView> self(this);
  column->addWidget(new ScreenHeader(text.onboardingTabOverview(), {}, nullptr, header));
  column->addStretch(1);

  auto* body = new QWidget;
  body->setMaximumWidth(560);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setSpacing(14);
  auto* title = new TextBlock(text.onboardingOverviewTitle());
  title->setTextFont(ui.font(24, QFont::Bold));
  title->setColor(primaryTextColor(ui.theme()));
  title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  bodyColumn->addWidget(title);
  auto* overview = new TextBlock(text.onboardingOverviewBody());
  overview->setTextFont(ui.font(15));
  overview->setColor(secondaryTextColor(ui.theme()));
  overview->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  bodyColumn->addWidget(overview);
  bodyColumn->addSpacing(10);
  RoundedButtonOptions gold;
  gold.faceColor = QColor::fromRgba(0xFFC29A45);
  gold.fixedHeight = true;
  auto* skip = new RoundedButton(
      text.skipOnboarding(),
      [self] {
        if (self) self->finish();
      },
      gold);
  skip->setObjectName(QStringLiteral("skipOnboarding"));
  bodyColumn->addWidget(skip);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addWidget(body, 10);
  centred->addStretch(1);
  column->addLayout(centred);
  column->addStretch(2);
  layout()->addWidget(_content);
  UiContext::announce(_content);
}

}  // namespace zorvathan
