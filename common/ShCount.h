#pragma once

// Owns one pointer and releases it with the deleter given at construction.
// No reference count: a holder is neither copied nor moved.
template <typename T>
class BaseShCount {
public:
    virtual ~BaseShCount() {}
    virtual T* Get() const = 0;
};

template <typename T, typename Deleter>
class ShCount : public BaseShCount<T> {
public:
    ShCount(T* pointer, Deleter deleter) : pointer_(pointer), deleter_(deleter) {}
    ShCount(const ShCount&) = delete;
    ShCount& operator=(const ShCount&) = delete;
    ~ShCount() override {
        if (pointer_)
            deleter_(pointer_);
    }
    T* Get() const override { return pointer_; }

private:
    T* pointer_;
    Deleter deleter_;
};
