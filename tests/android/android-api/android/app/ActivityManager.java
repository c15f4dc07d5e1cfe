package android.app;

import android.content.pm.ConfigurationInfo;

public class ActivityManager {
    public ConfigurationInfo getDeviceConfigurationInfo() {
        throw new UnsupportedOperationException();
    }
}
