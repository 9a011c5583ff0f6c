# The module's two classes, and their keys removed from both registry views
# of the Wine prefix. Sourced by the registration scripts; needs $wine_run.
classes=('{5D72951E-2B86-41B9-835F-464346928269}' '{A76C153F-836B-489B-A333-930A7F22A1D4}')
remove_class_keys() {
  local clsid view
  for clsid in "${classes[@]}"; do
    for view in 32 64; do
      "$wine_run" reg delete "HKEY_CLASSES_ROOT\\CLSID\\$clsid" /f "/reg:$view" >/dev/null 2>&1 || true
    done
  done
}
