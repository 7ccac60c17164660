#pragma once
#include "core/editor/editor.h"

#include <optional>

namespace zn {

// Opens a closed collapsible block or closes an open one.
struct KXToggleCollapsibleBlockRequest : EditRequest {
    explicit KXToggleCollapsibleBlockRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString nodeId;
};

// Replaces the title and/or the body (plain text); none leaves that text as it is.
struct KXUpdateCollapsibleBlockTextRequest : EditRequest {
    KXUpdateCollapsibleBlockTextRequest(QString nodeId, std::optional<QString> title, std::optional<QString> content)
        : nodeId(std::move(nodeId)), title(std::move(title)), content(std::move(content)) {}
    QString nodeId;
    std::optional<QString> title;
    std::optional<QString> content;
};

// The commands of the two requests: each replaces the node by its changed copy; a node that
// is missing or no collapsible block is left alone.
class KXToggleCollapsibleBlockCommand : public EditCommand {
public:
    explicit KXToggleCollapsibleBlockCommand(QString nodeId) : _nodeId(std::move(nodeId)) {}
    void execute(EditContext& context, CommandExecutor& executor) override;

private:
    QString _nodeId;
};

class KXUpdateCollapsibleBlockTextCommand : public EditCommand {
public:
    KXUpdateCollapsibleBlockTextCommand(QString nodeId, std::optional<QString> title, std::optional<QString> content)
        : _nodeId(std::move(nodeId)), _title(std::move(title)), _content(std::move(content)) {}
    void execute(EditContext& context, CommandExecutor& executor) override;

private:
    QString _nodeId;
    std::optional<QString> _title;
    std::optional<QString> _content;
};

// The two requests to their commands; null for any other request.
std::unique_ptr<EditCommand> kxCollapsibleBlockRequestHandler(const EditRequest& request);

} // namespace zn
