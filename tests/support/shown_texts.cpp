/*
 * Collects the texts a widget puts on screen. shownTexts renders the widget into
 * TextRecordingDevice, whose TextRecordingEngine draws nothing but keeps every text item the
 * painter hands it. It then adds the accessible names, tooltips and placeholders of the visible
 * widgets.
 */
#include "support/shown_texts.h"

#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QWidget>

namespace zorvathan::testing {

namespace {

// A paint engine that draws nothing and keeps the text it is asked to draw.
class TextRecordingEngine : public QPaintEngine {
 public:
  // Claiming every feature keeps the painter from emulating operations, so text reaches
  // drawTextItem as text.
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
  Type type() const override { return QPaintEngine::User; }

  QStringList texts;
};

class TextRecordingDevice : public QPaintDevice {
 public:
  explicit TextRecordingDevice(QSize size) : _size(size) {}
  // paintEngine is const, so the engine is mutable in order to hand out a writable pointer.
  QPaintEngine* paintEngine() const override { return &_engine; }
  QStringList texts() const { return _engine.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return _size.width();
      case PdmHeight: return _size.height();
      // Millimetres from pixels at 96 dpi (25.4/96 = 254/960): 960 px gives 254 mm.
      case PdmWidthMM: return _size.width() * 254 / 960;
      case PdmHeightMM: return _size.height() * 254 / 960;
      case PdmNumColors: return 0;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      // The scaled ratio is 1 times the fixed scale factor.
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize _size;
  mutable TextRecordingEngine _engine;
};

}  // namespace

QStringList shownTexts(QWidget* scope) {
  TextRecordingDevice device(scope->size());
  // render paints the scope and its visible children through the recording engine.
  scope->render(&device);
  QStringList texts = device.texts();
  QList<QWidget*> widgets = scope->findChildren<QWidget*>();
  widgets.prepend(scope);
  for (QWidget* widget : widgets) {
    // The scope always counts; a child hidden relative to the scope is skipped.
    if (widget != scope && !widget->isVisibleTo(scope)) continue;
    texts << widget->accessibleName() << widget->toolTip();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) texts << field->placeholderText();
  }
  // Removes the empty entries left by widgets with no accessible name, tooltip or placeholder.
  texts.removeAll(QString());
  return texts;
}

}  // namespace zorvathan::testing
