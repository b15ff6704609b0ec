/*
 * Stores each picture as an image already at the list's size, together with its drawing if it has
 * one. Pixmaps and icons are derived from that entry on first request and cached in its mutable
 * members, so the const getters do write to the list. Copying between lists repeats the drawing at
 * the new size, or fits the stored bitmap when there is no drawing.
 */
#include "controls/qvimagelist.h"

#include <QPainter>

TqvImageList::TqvImageList(QSize size)
    : m_size(size.isValid() && !size.isEmpty() ? size : QSize(16, 16))
{
}

const TqvImageList::Entry* TqvImageList::entry(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_entries[std::size_t(index)];
}

QImage TqvImageList::image(int index) const
{
    const Entry* e = entry(index);
    return e ? e->image : QImage();
}

QPixmap TqvImageList::pixmap(int index) const
{
    const Entry* e = entry(index);
    if (!e)
        return QPixmap();
    if (e->pixmap.isNull())
        e->pixmap = QPixmap::fromImage(e->image);
    return e->pixmap;
}

QIcon TqvImageList::icon(int index) const
{
    const Entry* e = entry(index);
    if (!e)
        return QIcon();
    if (e->icon.isNull()) {
        QIcon made(pixmap(index));
        // Drawn pictures stay sharp on high-density screens.
        if (e->drawing) {
            QImage twice = render(e->drawing, 2.0);
            // A 16 x 16 list renders 32 x 32 pixels here; the ratio makes them count as 16 x 16
            // again, so the icon offers both densities at one logical size.
            twice.setDevicePixelRatio(2.0);
            made.addPixmap(QPixmap::fromImage(twice));
        }
        e->icon = made;
    }
    return e->icon;
}

QImage TqvImageList::render(const Drawing& drawing, qreal scale) const
{
    QImage out(m_size * scale, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A non-square list keeps the pictures square, centred along the longer side.
    const qreal side = std::min(out.width(), out.height());
    p.translate((out.width() - side) / 2.0, (out.height() - side) / 2.0);
    // In a 24 x 16 list the side is 16, so the scale is 1 and the picture starts at x 4.
    p.scale(side / 16.0, side / 16.0);
    drawing(p);
    return out;
}

QImage TqvImageList::fit(const QImage& picture) const
{
    QImage out(m_size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (picture.isNull())
        return out;
    QImage source = picture;
    // Only oversized pictures are scaled: 32 x 16 in a 16 x 16 list becomes 16 x 8 and is then
    // drawn at y 4.
    if (source.width() > m_size.width() || source.height() > m_size.height())
        source = source.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((m_size.width() - source.width()) / 2, (m_size.height() - source.height()) / 2, source);
    return out;
}

int TqvImageList::add(const QImage& picture)
{
    m_entries.push_back(Entry{fit(picture), {}, {}, {}});
    return count() - 1;
}

int TqvImageList::add(Drawing drawing)
{
    if (!drawing)
        return add(QImage());
    // Rendering must come before the entry is built, because the drawing is moved away there.
    QImage drawn = render(drawing, 1.0);
    m_entries.push_back(Entry{std::move(drawn), std::move(drawing), {}, {}});
    return count() - 1;
}

void TqvImageList::addImages(const TqvImageList& source)
{
    // Appending a list to itself works from a copy, since add grows the very vector the loop
    // walks.
    if (&source == this) {
        const TqvImageList copy = source;
        addImages(copy);
        return;
    }
    m_entries.reserve(m_entries.size() + source.m_entries.size());
    for (const Entry& e : source.m_entries) {
        if (e.drawing)
            add(e.drawing);
        else
            add(e.image);
    }
}

void TqvImageList::clear()
{
    m_entries.clear();
}
