#pragma once
#include <cstdint>

// The engine's owning singly linked list over pointers. It owns its items:
// removing or clearing deletes them (through their virtual destructor where
// they have one; plain records such as decoded data runs are simply freed).
// Iteration uses the list's own cursor, so a walk and a Remove of the current
// item can be mixed as long as the walk restarts or advances after it.
template <typename T>
class CSList {
public:
    struct Node {
        Node* next;
        T* item;
    };

    CSList() : count(0), head(nullptr), tail(nullptr), cursor(nullptr) {}
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;
    virtual ~CSList() { RemoveAll(); }

    // Takes ownership of item.
    bool InsertEntry(T* item) {
        Node* node = new Node{nullptr, item};
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        ++count;
        return true;
    }

    // Unlinks and destroys the node holding item. A cursor on that node moves
    // back to its predecessor so that FindNextEntry continues after it.
    bool RemoveEntry(T* item) {
        Node* previous = nullptr;
        for (Node* node = head; node; previous = node, node = node->next) {
            if (node->item != item)
                continue;
            if (previous)
                previous->next = node->next;
            else
                head = node->next;
            if (tail == node)
                tail = previous;
            if (cursor == node) {
                cursor = previous;
                nextIsHead_ = previous == nullptr;
            }
            --count;
            delete node->item;
            delete node;
            return true;
        }
        return false;
    }

    void RemoveAll() {
        Node* node = head;
        while (node) {
            Node* next = node->next;
            delete node->item;
            delete node;
            node = next;
        }
        count = 0;
        head = tail = cursor = nullptr;
        nextIsHead_ = false;
    }

    int GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }

    T* FindFirstEntry() {
        nextIsHead_ = false;
        cursor = head;
        return cursor ? cursor->item : nullptr;
    }

    // After a RemoveEntry of the current head the walk goes on at the new
    // head; at the end of the list it stays at the end.
    T* FindNextEntry() {
        if (nextIsHead_)
            cursor = head;
        else if (cursor)
            cursor = cursor->next;
        nextIsHead_ = false;
        return cursor ? cursor->item : nullptr;
    }

    int32_t count;
    Node* head;
    Node* tail;
    Node* cursor;

private:
    bool nextIsHead_ = false;
};
