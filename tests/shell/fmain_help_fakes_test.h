#pragma once
// A help opener that records the topic files it was asked to open, by file name.
#include "core/widgets/qvhhelp.h"

#include <QFileInfo>
#include <QPoint>
#include <QStringList>

#include <memory>

class RecordingOpener : public IHelpOpener {
public:
    explicit RecordingOpener(std::shared_ptr<QStringList> topics) : m_topics(std::move(topics)) {}
    void OpenTopic(const QString& file) override { m_topics->append(QFileInfo(file).fileName()); }
    void OpenPopup(const QString&, const QPoint&) override {}

private:
    std::shared_ptr<QStringList> m_topics;
};
