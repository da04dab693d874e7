/*
 * Turns received bytes into complete lines, keeping an unfinished line and a pending carriage
 * return across calls so that a break split between two reads still counts once. Each finished
 * line is checked as UTF-8 before it is handed out. A line that is too long or cannot be decoded
 * sets the error and stops all further reading.
 */
#include "core/lan/lan_line_reader.h"

#include <QStringDecoder>

namespace zorvathan {

std::vector<QByteArray> LanLineReader::feed(const QByteArray& bytes) {
  std::vector<QByteArray> lines;
  if (_error) return lines;
  for (const char byte : bytes) {
    // Carried across feed calls, so a "\r" at the end of one chunk and a "\n" at the start of the
    // next make one break rather than an empty line between them.
    if (_afterCarriageReturn) {
      _afterCarriageReturn = false;
      // The "\n" of a "\r\n" whose "\r" already ended the line.
      if (byte == '\n') continue;
    }
    if (byte == '\n' || byte == '\r') {
      _afterCarriageReturn = byte == '\r';
      if (!_finishLine(lines)) return lines;
      continue;
    }
    // The check runs before appending, so a line of exactly _maxLineBytes bytes passes and only
    // the byte after it fails. The partial bytes are dropped because nothing more will be read.
    if (_partial.size() >= _maxLineBytes) {
      _error = QStringLiteral("LAN line longer than %1 bytes.").arg(_maxLineBytes);
      _partial.clear();
      return lines;
    }
    _partial.append(byte);
  }
  return lines;
}

bool LanLineReader::_finishLine(std::vector<QByteArray>& lines) {
  // Stateless: each line is decoded on its own, so an incomplete sequence at its end counts as an
  // error. The decoded text is not used; only the verdict is.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  [[maybe_unused]] const QString text = decoder.decode(_partial);
  if (decoder.hasError()) {
    _error = QStringLiteral("LAN line is not valid UTF-8.");
    _partial.clear();
    return false;
  }
  lines.push_back(std::exchange(_partial, QByteArray()));
  return true;
}

}  // namespace zorvathan
