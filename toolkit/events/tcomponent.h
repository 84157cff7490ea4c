#pragma once

// What every component of a window shares: the form and each of its
// controls. A window is built from its description while its form is
// Loading; then every component takes the Loaded step, in creation order,
// the form last, which ends the loading. The form is Destroying from the
// start of its destruction. While its form is either, no event of a window's
// controls is raised (eventdelivery.h).
class TComponent {
public:
    TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual ~TComponent() = default;

    bool Loading() const { return m_loading; }
    bool Destroying() const { return m_destroying; }

    // Called by the description reader before it reads into the component.
    void BeginLoading() { m_loading = true; }
    // The reader's last step, once the whole description is read: a
    // component finishes what needs its settings and its window (a picture
    // pane decodes its picture for its size). Derived components call this
    // one first or last; it ends the loading.
    virtual void Loaded() { m_loading = false; }

protected:
    // Called first thing in the destructor of the derived component.
    void BeginDestroying() { m_destroying = true; }

private:
    bool m_loading = false;
    bool m_destroying = false;
};
