#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "rules/player.h"

class QVBoxLayout;

namespace zorvathan {

class AppModel;
class GameSegmentedControl;

// A caption over a segmented control in a sunken well.
class Picker : public QWidget {
  Q_OBJECT

 public:
  struct Option {
    QVariant value;
    QString label;
  };

  Picker(const QString& label, QList<Option> options, const QVariant& selected,
         std::function<void(const QVariant&)> onChanged, QWidget* parent = nullptr);

  GameSegmentedControl* control() const { return _control; }

 private:
  GameSegmentedControl* _control;
};

// Game mode: one player, two players, engine against engine.
class GameModePicker : public Picker {
  Q_OBJECT

 public:
  GameModePicker(std::int64_t mode, std::function<void(std::int64_t)> onChanged,
                 QWidget* parent = nullptr);
};

// An engine level, 1 to 5.
class AIDifficultyPicker : public Picker {
  Q_OBJECT

 public:
  AIDifficultyPicker(std::int64_t level, std::function<void(std::int64_t)> onChanged,
                     std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);
};

// White or Black; a stored random choice shows as White.
class SidePicker : public Picker {
  Q_OBJECT

 public:
  SidePicker(Player side, std::function<void(Player)> onChanged, QWidget* parent = nullptr);
};

// How the next local game is played: mode, engine levels and side, read from and written
// straight to AppModel. Games started from the play menu are untimed, so a time limit found
// while the panel's page is on top is reset after the frame. While another page (a running
// game) lies above it, a restored or imported game's clock is left alone.
class GameOptions : public QWidget {
  Q_OBJECT

 public:
  explicit GameOptions(AppModel& model, QWidget* parent = nullptr);

  static bool shouldResetTimeLimit(const AppModel& model);
  bool normalizationScheduled() const { return _normalizationScheduled; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Shown {
    std::int64_t mode = 0;
    std::int64_t level = 0;
    std::int64_t white = 0;
    std::int64_t black = 0;
    Player side = Player::player1;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  void _onModelChanged();
  void _rebuild();
  Shown _current() const;
  void _scheduleNormalization();
  bool _pageIsOnTop() const;

  QPointer<AppModel> _model;
  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
  std::optional<Shown> _shown;
  bool _normalizationScheduled = false;
  bool _rebuildScheduled = false;
  QString _builtSignature;
};

}  // namespace zorvathan
