// GeolocationControl: the device service's switch for location services. The embedder tells it
// when the user opted into them (a granted geolocation permission); providers that need the
// opt-in read it.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_GEOLOCATION_CONTROL_H_
#define ENGINE_CONTENT_GEOLOCATION_CONTROL_H_

namespace content {

class GeolocationControl {
 public:
  static GeolocationControl* GetInstance();

  void UserDidOptIntoLocationServices() { opted_in_ = true; }
  bool user_opted_in() const { return opted_in_; }

 private:
  bool opted_in_ = false;
};

}  // namespace content

#endif  // ENGINE_CONTENT_GEOLOCATION_CONTROL_H_
