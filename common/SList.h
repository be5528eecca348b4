#pragma once
#include <cstdint>

// The engine's owning singly linked list over pointers. It owns its items:
// removing or clearing deletes them (through their virtual destructor where
// they have one; plain records such as decoded data runs are simply freed).
// Walk it from head through next. It is kept small (no cursor, count or
// virtual destructor): every parsed record holds one list per attribute type slot.
template <typename T>
class CSList {
public:
    struct Node {
        Node* next;
        T* item;
    };

    CSList() : head(nullptr), tail(nullptr) {}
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
        head = tail = nullptr;
    }

    // Walks the list: the lists are short, and a count would cost every one.
    int GetCount() const {
        int count = 0;
        for (const Node* node = head; node; node = node->next)
            ++count;
        return count;
    }
    bool IsEmpty() const { return head == nullptr; }

    Node* head;
    Node* tail;
};
