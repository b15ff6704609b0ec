#pragma once
// Image lists: same-sized pictures addressed by index, shared by menus, tool bars, trees,
// lists and window icons. The program's own picture set is drawn at run time, one picture
// per object type code and command image index.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <vector>

class QPainter;

class TqvImageList {
public:
    // Draws one picture into a 16 x 16 square of logical units. A list keeps the drawing, so
    // a copy into a list of another size is drawn again at that size rather than scaled.
    using Drawing = std::function<void(QPainter&)>;

    explicit TqvImageList(QSize size = QSize(16, 16));

    [[nodiscard]] QSize size() const { return m_size; }
    [[nodiscard]] int width() const { return m_size.width(); }
    [[nodiscard]] int height() const { return m_size.height(); }
    [[nodiscard]] int count() const { return int(m_entries.size()); }

    // Null for an index outside the list: callers pass stored or computed indexes, and a
    // missing picture must never stop a window from opening.
    [[nodiscard]] QImage image(int index) const;
    [[nodiscard]] QPixmap pixmap(int index) const;
    [[nodiscard]] QIcon icon(int index) const;

    // Each returns the new picture's index. A bitmap larger than the list is scaled down to
    // fit; a smaller one is centred, never enlarged into a blur.
    int add(const QImage& picture);
    int add(Drawing drawing);
    // Appends a copy of every picture of source, in order, at this list's size.
    void addImages(const TqvImageList& source);
    void clear();

private:
    struct Entry {
        QImage image;
        Drawing drawing;
        mutable QPixmap pixmap;   // made on first use: pixmaps need the GUI application
        mutable QIcon icon;
    };

    [[nodiscard]] QImage render(const Drawing& drawing, qreal scale) const;
    [[nodiscard]] QImage fit(const QImage& picture) const;
    [[nodiscard]] const Entry* entry(int index) const;

    QSize m_size;
    std::vector<Entry> m_entries;
};

// Number of pictures of the program's picture set: every object type code and every image
// index the windows use has one (indexes without a picture of their own get a neutral one).
inline constexpr int kObjectImageCount = 167;

// The program's picture set at 16 x 16, drawn on first use and shared afterwards. Index 0
// is the program's window icon; object type codes index their kind's picture. Some pictures
// carry letters, so the GUI application must exist before the first call.
[[nodiscard]] const TqvImageList& ObjectImages();
