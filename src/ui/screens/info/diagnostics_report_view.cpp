/*
 * Shows a diagnostics report screen that collects a report, displays it read-only in a monospace
 * panel and offers to send or copy it. A stacked layout shows a spinner on page 0 until the report
 * arrives and the body on page 1. arrange starts collection once; collect stores the report and
 * switches pages. send moves the state from idle or failed to sending, then to sent or failed.
 * Each change goes through setSendState into refresh, which derives the button label, its handler
 * and the result line from that state.
 */
#include "ui/screens/info/diagnostics_report_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/online/backend_api_client.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Several monospace families are listed with a monospace style hint, so some fixed-width font is
// found on each platform; the size is 12 px.
QFont monospaceFont() {
  QFont font(QStringLiteral("monospace"));
  font.setFamilies({QStringLiteral("monospace"), QStringLiteral("Menlo"),
                    QStringLiteral("Consolas"), QStringLiteral("Courier New")});
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(12);
  return font;
}

RoundedButtonOptions buttonOptions() {
  RoundedButtonOptions options;
  options.fontSize = 16;
  options.iconGap = 10;
  options.fixedHeight = true;
  return options;
}

}  // namespace

DiagnosticsReportView::DiagnosticsReportView(QWidget* parent) : InfoScreen(false, parent) {
  setObjectName(QStringLiteral("diagnostics-report-view"));
  _content = new QWidget(this);
  _stack = new QStackedLayout(_content);
  // Page 0: a centred spinner, shown until the report is collected.
  auto* waiting = new QWidget;
  auto* waitingLayout = new QVBoxLayout(waiting);
  waitingLayout->addWidget(new ActivitySpinner(10), 0, Qt::AlignCenter);
  _stack->addWidget(waiting);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _intro = new TextBlock;
  _intro->setObjectName(QStringLiteral("diagnostics-report-intro"));
  column->addWidget(_intro);
  column->addSpacing(15);

  _lines = new QPlainTextEdit;
  _lines->setObjectName(QStringLiteral("diagnostics-report-lines"));
  _lines->setReadOnly(true);
  _lines->setFrameShape(QFrame::NoFrame);
  // No wrapping: long report lines scroll sideways instead.
  _lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  _lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The viewport is transparent so the panel card's background shows through.
  _lines->viewport()->setAutoFillBackground(false);
  // The report is the same text in every language: it reads left to right.
  _lines->setLayoutDirection(Qt::LeftToRight);
  _lines->setFont(monospaceFont());
  auto* panel = new PanelCard(_lines, 12);
  column->addWidget(panel, 1);
  column->addSpacing(15);

  _result = new QLabel;
  _result->setObjectName(QStringLiteral("diagnostics-report-result"));
  _result->setWordWrap(true);
  _result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The result line and its 15 px gap stay hidden until a send ends, so no empty space shows
  // before then.
  _result->hide();
  column->addWidget(_result);
  _resultGap = new QWidget;
  _resultGap->setFixedHeight(15);
  _resultGap->hide();
  column->addWidget(_resultGap);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(15);
  // Created without a handler; refresh sets one only while sending is possible.
  _send = new RoundedButton({}, {}, buttonOptions());
  _send->setObjectName(QStringLiteral("diagnostics-report-send"));
  _copy = new RoundedButton(
      {}, [this] { copy(); }, buttonOptions());
  _copy->setObjectName(QStringLiteral("diagnostics-report-copy"));
  buttons->addWidget(_send, 1);
  buttons->addWidget(_copy, 1);
  column->addLayout(buttons);
  _stack->addWidget(body);
  // Hidden until arrange puts it into the screen's body.
  _content->hide();
}

void DiagnosticsReportView::arrange(bool wide) {
  // Taken back as a child of this view before the new holder wraps it, so the same content
  // survives each arrange.
  _content->setParent(this);
  setHeader(ScreenHeader::forPage(
      this, UiContext::of(this)->localizations().diagnosticsReportTitle(), wide));
  setInsets(12, 24);
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_content);
  setBody(holder);
  _content->show();
  // The report is collected once, in the language the screen opened in.
  if (!_collecting && !_report) {
    // Never reset, so together with _report it keeps a later arrange from collecting again.
    _collecting = true;
    runRecorded([&] { return collect(UiContext::of(this)->localizations().languageCode()); });
  }
}

QCoro::Task<> DiagnosticsReportView::collect(QString locale) {
  QPointer<DiagnosticsReportView> self(this);
  QCoro::Task<DiagnosticsReport> collecting = DiagnosticsReport::collect(std::move(locale));
  DiagnosticsReport report = co_await std::move(collecting);
  // With the screen gone, the collected report is dropped.
  if (!self) co_return;
  _report = std::move(report);
  showReport();
}

void DiagnosticsReportView::showReport() {
  if (!_report) return;
  _lines->setPlainText(_report->text());
  // Switches from the spinner (0) to the report body (1).
  _stack->setCurrentIndex(1);
  refresh();
}

void DiagnosticsReportView::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppLocalizations& text = context->localizations();
  const AppTheme& theme = context->theme();
  if (header()) header()->setTitle(text.diagnosticsReportTitle());
  _intro->setText(text.diagnosticsReportIntro());
  _intro->setTextFont(context->font(14));
  _intro->setColor(secondaryTextColor(theme));
  QPalette palette = _lines->palette();
  palette.setColor(QPalette::Text, primaryTextColor(theme));
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Highlight, selectionTone(theme));
  _lines->setPalette(palette);
  // Thin 3 px scrollbars with a handle of the text colour at 45% alpha, and no arrow buttons.
  _lines->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }"
                     "QScrollBar:vertical { background: transparent; width: 3px; margin: 3px 0; }"
                     "QScrollBar::handle:vertical { background: %2; min-height: 18px; "
                     "border-radius: 1px; }"
                     "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
                     "QScrollBar:horizontal { background: transparent; height: 3px; margin: 0 "
                     "3px; }"
                     "QScrollBar::handle:horizontal { background: %2; min-width: 18px; "
                     "border-radius: 1px; }")
          .arg(primaryTextColor(theme).name(QColor::HexArgb),
               withAlpha(primaryTextColor(theme), 0.45).name(QColor::HexArgb)));

  QFont resultFont = context->font(14, QFont::DemiBold);
  _result->setFont(resultFont);
  const bool sent = _sendState == SendState::sent;
  // Sent shows the returned number, empty if none. Any other state writes the failure text, which
  // becomes visible only in the failed state.
  _result->setText(sent ? text.diagnosticsReportSent(_number.value_or(QString()))
                        : text.diagnosticsReportSendFailed());
  _result->setStyleSheet(
      QStringLiteral("color: %1;")
          .arg((sent ? primaryTextColor(theme) : secondaryTextColor(theme)).name(QColor::HexArgb)));
  const bool shown = sent || _sendState == SendState::failed;
  _result->setVisible(shown);
  _resultGap->setVisible(shown);

  // The button reads as sending for the whole request.
  _send->setLabel(_sendState == SendState::sending ? text.diagnosticsReportSending()
                                                   : text.diagnosticsReportSend());
  const bool canSend =
      _report && (_sendState == SendState::idle || _sendState == SendState::failed);
  // Without a report, or while sending or after success, the button gets an empty handler, so a
  // press does nothing.
  _send->setOnPressed(canSend
                          ? std::function<void()>([this] { runRecorded([&] { return send(); }); })
                          : std::function<void()>());
  _copy->setLabel(text.diagnosticsReportCopy());
}

void DiagnosticsReportView::setSendState(SendState state) {
  _sendState = state;
  refresh();
}

void DiagnosticsReportView::copy() {
  if (!_report) return;
  QGuiApplication::clipboard()->setText(_report->text());
  showStatusOverlay(this, UiContext::of(this)->localizations().diagnosticsCopied());
}

QCoro::Task<> DiagnosticsReportView::send() {
  // Checked again here, since a press may arrive before refresh removes the handler; a second send
  // while one is running returns at once.
  if (!_report || (_sendState != SendState::idle && _sendState != SendState::failed)) co_return;
  // Copied before the await, so the request never reads _report after the screen may be gone.
  const DiagnosticsReport report = *_report;
  QPointer<DiagnosticsReportView> self(this);
  // Switching to sending before the await removes the button's handler at once.
  setSendState(SendState::sending);
  // The client belongs to this request, not to the screen: leaving the screen lets it finish.
  auto client = std::make_unique<BackendApiClient>();
  std::optional<QString> number;
  try {
    QCoro::Task<QString> sending =
        client->sendAppReport(report.appVersion, report.journal, report.locale, report.platform);
    number = co_await std::move(sending);
  } catch (...) {
    // Any exception is logged and number stays empty, so the state becomes failed.
    AppLog::record(AppErrorCode::appReportSend, std::current_exception());
  }
  // Disposed whatever the outcome, before the screen check.
  client->dispose();
  // Leaves the state untouched when the view is destroyed or no longer shown.
  if (!self || !stillShown(this)) co_return;
  _number = number;
  // A returned number means sent; none means failed, and the send button works again.
  setSendState(number ? SendState::sent : SendState::failed);
}

}  // namespace zorvathan
