// The exported C lists and their conversion from and to the library's own vectors. Nodes are
// allocated and freed only here, so a client never mixes allocators.
#include "util/FileLists.h"

#include <cstdlib>
#include <cstring>

namespace {

// The zeroed memory matters: `next` is null, so a new node already ends its list, and a text
// copied in short of its field's last byte is terminated. Null when memory runs out.
template <typename Node>
Node* NewNode()
{
    return static_cast<Node*>(std::calloc(1, sizeof(Node)));
}

// Walks from the given node to the end, so appending through the head passes every node; the fill
// functions hand in the last node instead.
template <typename Node>
Node* LastNode(Node* node)
{
    while (node && node->next)
        node = node->next;
    return node;
}

// Appends at the end even when `node` is in the middle, and returns the new node, not the head. If
// the allocation fails, the list stays as it was.
template <typename Node>
Node* PushBackNew(Node* node)
{
    Node* last = LastNode(node);
    if (!last)
        return nullptr;
    last->next = NewNode<Node>();
    return last->next;
}

// Copies only the bytes ahead of `next`, so the payload fields must all stand before it in the
// node, and a record's own link is not taken over. A null payload leaves the new node zeroed.
template <typename Node>
Node* PushBack(Node* node, const void* payload)
{
    Node* added = PushBackNew(node);
    if (added && payload)
        std::memcpy(added, payload, offsetof(Node, next));
    return added;
}

// The head survives with its payload untouched; the entries begin at the node after it.
template <typename Node>
void Clear(Node* head)
{
    if (!head)
        return;
    for (Node* node = head->next; node;) {
        // Read before the node is freed, as its memory is gone afterwards.
        Node* next = node->next;
        std::free(node);
        node = next;
    }
    head->next = nullptr;
}

// Frees the head too, so it must come from the matching create function.
template <typename Node>
void Free(Node* head)
{
    Clear(head);
    std::free(head);
}

} // namespace

extern "C" {

KANDREL_API DeviceFileList* list_create_new(void) { return NewNode<DeviceFileList>(); }
KANDREL_API DeviceFileList* list_push_back_new(DeviceFileList* node) { return PushBackNew(node); }
KANDREL_API DeviceFileList* list_push_back(DeviceFileList* node, const void* payload) { return PushBack(node, payload); }
KANDREL_API void list_clear(DeviceFileList* head) { Clear(head); }
KANDREL_API void list_free(DeviceFileList* head) { Free(head); }
// Tests the pointer, not what follows it: a head with no nodes after it gives 0.
KANDREL_API int list_is_empty(const void* node) { return node == nullptr ? 1 : 0; }
KANDREL_API s_list* s_list_create_new(void) { return NewNode<s_list>(); }
KANDREL_API s_list* s_list_push_back_new(s_list* node) { return PushBackNew(node); }
KANDREL_API s_list* s_list_push_back(s_list* node, const void* payload) { return PushBack(node, payload); }
KANDREL_API void s_list_clear(s_list* head) { Clear(head); }
KANDREL_API void s_list_free(s_list* head) { Free(head); }
KANDREL_API int s_list_is_empty(const void* node) { return list_is_empty(node); }

} // extern "C"

namespace kandrel {

bool FillDeviceFileList(DeviceFileList* head, FileRecords records)
{
    if (!head)
        return false;
    Clear(head);
    DeviceFileList* last = head;
    for (const DeviceFileList& record : records) {
        // On a failed allocation the records appended so far stay in the list.
        last = PushBack(last, &record);
        if (!last)
            return false;
    }
    return true;
}

bool FillDeviceNameList(s_list* head, NameList names)
{
    if (!head)
        return false;
    Clear(head);
    s_list* last = head;
    for (const std::string& name : names) {
        last = PushBackNew(last);
        if (!last)
            return false;
        // Names longer than the node's field are cut: the field size is part of the layout.
        std::strncpy(last->text, name.c_str(), sizeof last->text - 1);
    }
    return true;
}

int ReadDeviceNameList(const s_list* head, NameList& names)
{
    if (!head)
        return 0;
    names.clear();
    // The length is bounded by the field, so a text that fills it without a terminator is still
    // read correctly.
    for (const s_list* node = head->next; node; node = node->next)
        names.emplace_back(node->text, strnlen(node->text, sizeof node->text));
    return 1;
}

FileRecords ReadDeviceFileList(const DeviceFileList* head)
{
    FileRecords records;
    for (const DeviceFileList* node = head ? head->next : nullptr; node; node = node->next) {
        DeviceFileList copy = *node;
        // The link is cleared so that no record points into the caller's list, whose nodes may be
        // freed later.
        copy.next = nullptr;
        records.push_back(copy);
    }
    return records;
}

} // namespace kandrel
