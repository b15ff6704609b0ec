/*
 * Painting on the recorder collects the strings that reach the paint engine and discards
 * everything else. QPainter asks the device for its engine, and the nested engine's text hook
 * appends each item to the public list through its reference to the device. The list keeps paint
 * order and grows over successive paintings until the reader clears it. The metrics describe a
 * plain 96 dpi, 32-bit surface of the given size, so layout has consistent numbers to work with.
 */
#pragma once
// A paint device that keeps the texts drawn on it, run by run, so that a test can read what
// a cell or a panel actually shows rather than what its model holds.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>

class PaintTextRecorder : public QPaintDevice {
public:
    explicit PaintTextRecorder(QSize size) : m_size(size), m_engine(*this) {}

    QStringList texts;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // 254 / 960 is 25.4 mm per inch over 96 dots per inch in whole numbers: 960 pixels give
        // 254 mm, matching the dpi reported below.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from stepping in with its own emulation of missing
        // ones.
        explicit Engine(PaintTextRecorder& owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        // QPainter does not become active when this returns false, and then no text would arrive.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_owner.texts.append(item.text()); }
        Type type() const override { return User; }

    private:
        PaintTextRecorder& m_owner;
    };

    QSize m_size;
    // Mutable because paintEngine() is const but has to hand out a pointer to a non-const engine.
    mutable Engine m_engine;
};
