#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <optional>

#include "core/platform/diagnostics_report.h"
#include "ui/kit/info_screen.h"

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace zorvathan {

class RoundedButton;
class TextBlock;

// Shows, before anything leaves the machine, exactly what an error report holds (versions,
// platform, language and the error journal); the user can copy it or send it to the game
// server, whose answer, the report's number, is shown. Nothing is sent unless the user asks.
class DiagnosticsReportView : public InfoScreen {
  Q_OBJECT

 public:
  enum class SendState { idle, sending, sent, failed };

  explicit DiagnosticsReportView(QWidget* parent = nullptr);

  SendState sendState() const { return _sendState; }
  const std::optional<DiagnosticsReport>& report() const { return _report; }
  const std::optional<QString>& reportNumber() const { return _number; }

  QCoro::Task<> send();
  void copy();

 protected:
  void arrange(bool wide) override;
  void refresh() override;

 private:
  QCoro::Task<> collect(QString locale);
  void showReport();
  void setSendState(SendState state);

  std::optional<DiagnosticsReport> _report;
  bool _collecting = false;
  SendState _sendState = SendState::idle;
  std::optional<QString> _number;

  QWidget* _content;
  QStackedLayout* _stack;
  TextBlock* _intro;
  QPlainTextEdit* _lines;
  QLabel* _result;
  QWidget* _resultGap;
  RoundedButton* _send;
  RoundedButton* _copy;
};

}  // namespace zorvathan
