#pragma once
#include <cstdint>

// The engine's owning singly linked list over pointers. It owns its items:
// removing or clearing deletes them (through their virtual destructor where
// they have one; plain records such as decoded data runs are simply freed).
// Walk it from head through next. It is kept small (no cursor, no virtual
// destructor): every parsed record holds one list per attribute type slot.
template <typename T>
class CSList {
public:
    struct Node {
        Node* next;
        T* item;
    };

    CSList() : count(0), head(nullptr), tail(nullptr) {}
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;
    ~CSList() { RemoveAll(); }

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

    // Unlinks and destroys the node holding item.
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
        head = tail = nullptr;
    }

    int GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }

    int32_t count;
    Node* head;
    Node* tail;
};
