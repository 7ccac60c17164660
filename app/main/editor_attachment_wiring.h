#pragma once

namespace zn {

class VaultSession;
struct EditorPaneServices;

// The open vault's attachments for the editors: pasted bytes are stored encrypted as an
// attachment of the note (under a checked name made unique in the note), and attachments
// are read back, a note password taken from the session's cache where the note has one.
void addEditorAttachmentServices(EditorPaneServices& services, VaultSession* session);

// The in-process rich copy holds decrypted content: it is emptied whenever the vault locks,
// auto-locks, closes or another vault opens.
void clearRichCopyOnVaultChanges(VaultSession* session);

} // namespace zn
