#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace zorvathan {

// Splits a TCP byte stream into the protocol's lines: at "\n", "\r\n" or a lone "\r", the break
// not included. Each line must be valid UTF-8, and no line may grow beyond the limit: a peer
// could otherwise make this side buffer without end. Either fault is an error of the
// connection, after which the reader takes nothing more.
class LanLineReader {
 public:
  static constexpr qsizetype defaultMaxLineBytes = 1024 * 1024;

  explicit LanLineReader(qsizetype maxLineBytes = defaultMaxLineBytes)
      : _maxLineBytes(maxLineBytes) {}

  // The complete lines in `bytes` and what came before them; a partial line is kept for later.
  std::vector<QByteArray> feed(const QByteArray& bytes);
  // Set once a fault was found; the lines before it were still returned.
  const std::optional<QString>& error() const { return _error; }

 private:
  bool _finishLine(std::vector<QByteArray>& lines);

  qsizetype _maxLineBytes;
  QByteArray _partial;
  bool _afterCarriageReturn = false;
  std::optional<QString> _error;
};

}  // namespace zorvathan
